# The generated faults (tests/generated_faults.sh) that no test can catch,
# since no input tells them apart from the program: data alone, sourced by
# tests/mutation_check.sh. Four words an equivalent: the file (FILE:NUMBER
# for a line that stands in it more than once), the line as it stands, the
# line with the fault, and why no input can tell it apart. A listed fault
# that a test catches, or that is no longer generated, fails the check; a
# fault from which every target builds the same programs needs no entry.
equivalents=(
  formattour/percent_n_ucrt.cpp
  'void allow_percent_n() { _set_printf_count_output(1); }'
  'void allow_percent_n() { _set_printf_count_output(2); }'
  'the runtime takes any value but 0 as "allow"'

  charcopy/platform_windows.cpp
  '    unsigned long long index[2];'
  '    unsigned long long index[3];'
  'the ID'"'"'s two halves are still the first two elements; the copy reads 8 bytes past the ID into the third, which is never read'

  charcopy/platform_windows.cpp
  '            return {kind, 0, 128, id.VolumeSerialNumber, {index[0], index[1]}};'
  '            return {kind, 0, 129, id.VolumeSerialNumber, {index[0], index[1]}};'
  'the width is only compared with another identity'"'"'s, which this line makes with the same number'

  charcopy/platform_windows.cpp
  '    if (GetFileType(handle) == FILE_TYPE_CHAR)'
  '    if (!(GetFileType(handle) == FILE_TYPE_CHAR))'
  'only how often the stream writes changes (a character device unbuffered, a pipe or file with a buffer of BUFSIZ): the bytes and their order stay the same; bench/windows_devices.sh shows the time it costs'

  charcopy/platform_windows.cpp
  '    if (GetFileType(handle) == FILE_TYPE_CHAR)'
  '    if (GetFileType(handle) != FILE_TYPE_CHAR)'
  'only how often the stream writes changes (a character device unbuffered, a pipe or file with a buffer of BUFSIZ): the bytes and their order stay the same'

  charcopy/platform_windows.cpp
  '        std::setvbuf(stream, nullptr, _IOFBF, BUFSIZ);'
  '        ;'
  'a character device left unbuffered writes a character at a time: the bytes and their order stay the same; bench/windows_devices.sh shows the time it costs'

  charcopy/platform_windows.cpp
  '    if (descriptor < 0 && errno == EEXIST)'
  '    if (descriptor < 0 || errno == EEXIST)'
  'where the file was made, opening it again by its name opens that same new file for writing: the same bytes go to it, and one more descriptor stays open until the program ends'

  charcopy/filecopy.cpp
  '    while (lead > name_limit - 4 && (static_cast<unsigned char>(name[lead]) & 0xC0) == 0x80)'
  '    while (lead >= name_limit - 4 && (static_cast<unsigned char>(name[lead]) & 0xC0) == 0x80)'
  'a lead byte 4 or more bytes back leaves its character (4 bytes at most) whole within the limit: the loop ending one byte lower gives the same count'

  charcopy/filecopy.cpp
  '    while (lead > name_limit - 4 && (static_cast<unsigned char>(name[lead]) & 0xC0) == 0x80)'
  '    while (lead > name_limit - 5 && (static_cast<unsigned char>(name[lead]) & 0xC0) == 0x80)'
  'a lead byte 4 or more bytes back leaves its character (4 bytes at most) whole within the limit: the loop ending one byte lower gives the same count'

  charcopy/platform_windows.cpp
  '                64,'
  '                65,'
  'the width is only compared with another identity'"'"'s, and one of 64 bits is made on this line alone: the numbers still differ from 128'

  charcopy/platform_windows.cpp
  '    created = descriptor >= 0;'
  '    created = descriptor > 0;'
  'the C runtime keeps descriptors 0 to 2 for the standard streams, open or not: _open never gives 0'

  charcopy/platform_windows.cpp
  '    created = descriptor >= 0;'
  '    created = descriptor >= 1;'
  'the C runtime keeps descriptors 0 to 2 for the standard streams, open or not: _open never gives 0'

  charcopy/platform_windows.cpp
  '    if (descriptor < 0 && errno == EEXIST)'
  '    if (descriptor <= 0 && errno == EEXIST)'
  'the C runtime keeps descriptors 0 to 2 for the standard streams, open or not: _open never gives 0'

  charcopy/platform_windows.cpp
  '    if (descriptor < 0 && errno == EEXIST)'
  '    if (descriptor < 1 && errno == EEXIST)'
  'the C runtime keeps descriptors 0 to 2 for the standard streams, open or not: _open never gives 0'

  charcopy/filecopy.cpp
  '    int error = 0;'
  '    int error = 1;'
  'the cause is read only where the output was lost, and is set with it'

  charcopy/platform_posix.cpp
  '    created = descriptor >= 0;'
  '    created = descriptor >= 1;'
  'descriptors 0 to 2 are taken before any file is opened (standard_descriptors_taken): open never gives 0'

  charcopy/filecopy.cpp
  '    long long start = 0;'
  '    long long start = 1;'
  'where scanf reads a name it sets start and end; where it reads none, end is set to start: their difference is all that is read'

  charcopy/filecopy.cpp
  '    long long end = 0;'
  '    long long end = 1;'
  'where scanf reads a name it sets end; where it reads none, end is set to start before it is read'

  charcopy/filecopy.cpp
  '    if (descriptor >= 0 && (source = identity_of(descriptor)).kind == file_kind::directory)'
  '    if (descriptor > 0 && (source = identity_of(descriptor)).kind == file_kind::directory)'
  'descriptors 0 to 2 are taken before any file is opened (standard_descriptors_taken on POSIX; the C runtime keeps them on Windows): an open never gives 0'

  charcopy/filecopy.cpp
  '    if (descriptor >= 0 && (source = identity_of(descriptor)).kind == file_kind::directory)'
  '    if (descriptor >= 1 && (source = identity_of(descriptor)).kind == file_kind::directory)'
  'descriptors 0 to 2 are taken before any file is opened (standard_descriptors_taken on POSIX; the C runtime keeps them on Windows): an open never gives 0'

  charcopy/filecopy.cpp
  '    if (descriptor < 0 || source.kind == file_kind::directory) {'
  '    if (descriptor <= 0 || source.kind == file_kind::directory) {'
  'descriptors 0 to 2 are taken before any file is opened (standard_descriptors_taken on POSIX; the C runtime keeps them on Windows): an open never gives 0'

  charcopy/filecopy.cpp
  '    if (descriptor < 0 || source.kind == file_kind::directory) {'
  '    if (descriptor < 1 || source.kind == file_kind::directory) {'
  'descriptors 0 to 2 are taken before any file is opened (standard_descriptors_taken on POSIX; the C runtime keeps them on Windows): an open never gives 0'

  charcopy/filecopy.cpp
  '    if (descriptor < 0) {'
  '    if (descriptor <= 0) {'
  'descriptors 0 to 2 are taken before any file is opened (standard_descriptors_taken on POSIX; the C runtime keeps them on Windows): an open never gives 0'

  charcopy/filecopy.cpp
  '    if (descriptor < 0) {'
  '    if (descriptor < 1) {'
  'descriptors 0 to 2 are taken before any file is opened (standard_descriptors_taken on POSIX; the C runtime keeps them on Windows): an open never gives 0'

  charcopy/filecopy.cpp
  '    bool created = false;'
  '    bool created = true;'
  'open_for_writing sets it, on every platform, before it is read'

  charcopy/filecopy.cpp
  '        std::fclose(source_file);'
  '        ;'
  'the program ends right after, and its end closes the source; a source is only read, so nothing of it is lost'

  charcopy/filecopy.cpp
  '    std::fclose(source_file);'
  '    ;'
  'the program ends right after, and its end closes the source; a source is only read, so nothing of it is lost, and the output'"'"'s cause is taken as its own call fails'

  charcopy/filecopy.cpp
  '    char source_name[name_limit + 1] = "";'
  '    char source_name[name_limit + 2] = "";'
  'scanf stores at most name_limit bytes and a NUL: a buffer a byte longer holds the same'

  charcopy/filecopy.cpp
  '    char output_name[name_limit + 1] = "";'
  '    char output_name[name_limit + 2] = "";'
  'scanf stores at most name_limit bytes and a NUL: a buffer a byte longer holds the same'

  charcopy/platform_posix.cpp
  '            64,'
  '            65,'
  'the width is only compared with another identity'"'"'s, which on POSIX this line alone makes'

  charcopy/platform_posix.cpp
  '    if (flags == -1 || fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) == -1)'
  '    if (flags == -1 || fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) == -2)'
  'F_SETFL of a descriptor that F_GETFL has just read, clearing O_NONBLOCK alone, has no failure (only EBADF, for a descriptor that is not open, and on Linux EPERM and EINVAL, for O_APPEND and O_DIRECT, which it leaves as they are)'

  charcopy/platform_posix.cpp
  '    pollfd ready = {descriptor, POLLIN, 0};'
  '    pollfd ready = {descriptor, POLLIN, 1};'
  'poll only writes revents, and it is never read'

  charcopy/platform_posix.cpp
  '    if (poll(&ready, 1, -1) == -1)'
  '    if (poll(&ready, 1, -2) == -1)'
  'Linux takes any negative timeout as none, as it takes -1'

  charcopy/platform_posix.cpp
  '    created = descriptor >= 0;'
  '    created = descriptor > 0;'
  'descriptors 0 to 2 are taken before any file is opened (standard_descriptors_taken): open never gives 0'

  charcopy/platform_posix.cpp
  '    if (descriptor < 0 && errno == EEXIST)'
  '    if (descriptor <= 0 && errno == EEXIST)'
  'descriptors 0 to 2 are taken before any file is opened (standard_descriptors_taken): open never gives 0'

  charcopy/platform_posix.cpp
  '    if (descriptor < 0 && errno == EEXIST)'
  '    if (descriptor < 1 && errno == EEXIST)'
  'descriptors 0 to 2 are taken before any file is opened (standard_descriptors_taken): open never gives 0'

  charcopy/platform_posix.cpp
  '    for (int descriptor = 0; descriptor <= 2; ++descriptor)'
  '    for (int descriptor = 0; descriptor < 2; ++descriptor)'
  'with standard error closed, the source, opened first and only read, takes descriptor 2 as the null device opened to read would: a message written there fails as it would, and the output takes a higher descriptor'

  charcopy/platform_posix.cpp
  '    for (int descriptor = 0; descriptor <= 2; ++descriptor)'
  '    for (int descriptor = 1; descriptor <= 2; ++descriptor)'
  'with standard input closed, no name can be read: the program ends with its read error before it opens any file'

  formattour/formattour.cpp
  '    char alphabet[27] = "abcdefghijklmnopqrstuvwxyz";'
  '    char alphabet[28] = "abcdefghijklmnopqrstuvwxyz";'
  'the letters and their NUL fill 27 bytes; a 28th, 0 too, is never read'

  formattour/formattour.cpp
  '    if (__builtin_printf("This%n is fun.%n\n", &c1, &c2) >= 0) {'
  '    if (__builtin_printf("This%n is fun.%n\n", &c1, &c2) > 0) {'
  'this printf writes 13 characters or fails: it never gives 0'

  formattour/formattour.cpp
  '    if (__builtin_printf("This%n is fun.%n\n", &c1, &c2) >= 0) {'
  '    if (__builtin_printf("This%n is fun.%n\n", &c1, &c2) >= 1) {'
  'this printf writes 13 characters or fails: it never gives 0'

  numberreport/numberreport.cpp:17
  '    errno = 0;'
  '    ;'
  'errno is 0 when the program starts, as C says, and nothing before this first line of main sets it'

  charcopy/platform_windows.cpp
  '    if (handle == INVALID_HANDLE_VALUE || handle == reinterpret_cast<HANDLE>(-2))'
  '    if (handle == INVALID_HANDLE_VALUE || handle == reinterpret_cast<HANDLE>(-3))'
  'the programs tell a standard stream by its _fileno, which is -2 for a stream with no handle, and whose handle is then INVALID_HANDLE_VALUE: a handle of -2 never reaches this line from them'
)
