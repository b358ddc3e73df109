# shellcheck shell=bash disable=SC2034 # data: its variables are read by the check that sources it
# The faults that tests/mutation/mutation_check.sh plants, one at a time: data
# alone, sourced by it. A fault's line must stand in its file exactly once,
# or the check says so and fails; each program needs at least one fault that
# its own tests (PROGRAM_test) catch.
# The tests of a fault: test program=GoogleTest filter, where each program's
# own tests are PROGRAM_test; TARGET/ runs the test program against the
# programs of a cross target.
# The runs of the fault injection that a mend stands in.
injected='fault_test=*/'
# CI plants every one of them in every run.

# Five words a fault: the file, a line as it stands, the line with the fault,
# what the fault does, and the tests that must catch it.
faults=(
  formattour/formattour.cpp
  '    if (std::fflush(stdout) == EOF || std::ferror(stdout) || std::fclose(stdout) == EOF) {'
  '    if (std::fflush(stdout) == EOF || std::fclose(stdout) == EOF) {'
  'formattour trusts a later flush and misses a lost line'
  'lost_output_test=formattour*'

  formattour/formattour.cpp
  '    if (__builtin_printf("This%n is fun.%n\n", &c1, &c2) >= 0) {'
  '    if (std::printf("This%n is fun.%n\n", &c1, &c2) >= 0) {'
  'formattour ends where a hardened printf cannot read /proc/self/maps'
  "${injected}formattour*"

  formattour/formattour.cpp
  '    allow_percent_n();'
  '    // allow_percent_n();'
  'formattour does not ask for %n where the C runtime wants it asked'
  'win64-ucrt/formattour_test=*'

  formattour/formattour.cpp
  '    } else if (!std::ferror(stdout)) {'
  '    } else if (false) {'
  'formattour ends with status 0 after a refused printf'
  'win64-ucrt/windows_test=formattour_with_percent_n_refused_unasked.*'

  formattour/formattour.cpp
  '        if (errno == 0)'
  '        if (false)'
  'formattour names "Success" as the cause of a write error that has none'
  'fault_test=standard_output_with_preloaded_libraries.*'

  numberreport/numberreport.cpp
  '        if (int const error = prompt_lost ? prompt_error : errno; error == 0)'
  '        if (int const error = prompt_lost ? errno + 0 * prompt_error : errno; error == 0)'
  'numberreport names the cause of a later call, not of the lost prompt'
  'fault_test=standard_output.*'

  numberreport/fixedreport.cpp
  '    if (std::fflush(stdout) == EOF || std::ferror(stdout) || std::fclose(stdout) == EOF) {'
  '    if (std::fflush(stdout) == EOF || std::fclose(stdout) == EOF) {'
  'fixedreport trusts a later flush and misses a lost line'
  'lost_output_test=fixedreport*'

  numberreport/fixedreport.cpp
  '    float const base_value = 6.5f;'
  '    float base_value = 6.5f; (void)std::scanf("%f", &base_value);'
  'fixedreport reports on the number it is given, not on 6.5'
  'fixedreport_test=*'

  numberreport/numberreport.cpp
  '    if (std::fflush(stdout) == EOF || std::ferror(stdout) || std::fclose(stdout) == EOF) {'
  '    if (std::fflush(stdout) == EOF || std::fclose(stdout) == EOF) {'
  'numberreport trusts a later flush and misses a lost line'
  'lost_output_test=numberreport*'

  numberreport/numberreport.cpp
  '    if (std::ferror(stdin)) {'
  '    if (false) {'
  'numberreport takes a failed read for the end of the number'
  'numberreport_test=*'

  charcopy/platform_posix.cpp
  '    if (flags == -1 || fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) == -1)'
  '    if (flags == -1)'
  'filecopy leaves a FIFO source non-blocking, and a pausing writer cuts the copy'
  'filecopy_test=*fifo_whose_writer_pauses*'

  charcopy/filecopy.cpp
  '        say_why(source_name, cause);'
  '        say_why(output_name, cause);'
  'filecopy names the output as the file that a failed read concerns'
  "${injected}filecopy*"

  numberreport/numberreport.cpp
  '    int const numbers_read = std::scanf("%f", &base_value);'
  '    double wide = 0; int const numbers_read = std::scanf("%lf", &wide); base_value = static_cast<float>(wide);'
  'numberreport reads a double and narrows it, rounding twice near a tie'
  'numberreport_property_test=*near_a_tie*'

  numberreport/numberreport.cpp
  '    } else if (numbers_read == 1) {'
  '    } else if (numbers_read != 0) {'
  'numberreport reports a number it never read'
  'numberreport_test=*'

  numberreport/report.cpp
  '        static_cast<float>(exact_square * base_value),'
  '        static_cast<float>(static_cast<float>(exact_square) * base_value),'
  'the cube is built from the rounded square'
  'numberreport_test=*'

  numberreport/report.cpp
  '    return std::isnan(value) ? std::fabs(static_cast<double>(value)) : static_cast<double>(value);'
  '    return static_cast<double>(value);'
  'a NaN is printed with the sign that the processor gave it'
  'numberreport_test=*'

  charcopy/charecho.cpp
  '    int current_char;'
  '    char current_char;'
  'charecho narrows the character value, so byte 255 ends the copy'
  'charecho_test=*'

  charcopy/charecho.cpp
  '            if (putchar_unlocked(current_char) == EOF)'
  '            if (putchar_unlocked(current_char) == EOF && false)'
  'charecho goes on writing into a failed output'
  'charecho_test=*'

  charcopy/charecho.cpp
  '    if (std::ferror(stdin)) {'
  '    if (false) {'
  'charecho takes a read error for the end of its input'
  'charecho_test=*'

  charcopy/charecho.cpp
  '    if (std::fflush(stdout) == EOF || std::ferror(stdout) || (std::fclose(stdout) == EOF && errno != EBADF)) {'
  '    if (std::fflush(stdout) == EOF || (std::fclose(stdout) == EOF && errno != EBADF)) {'
  'charecho trusts a later flush and misses lost output'
  'charecho_test=*'

  charcopy/charecho.cpp
  '    if (one_file const verdict = is_one_file_of_kind(file_kind::regular, input, output); verdict != one_file::no) {'
  '    if (one_file const verdict = one_file::no; verdict != one_file::no) {'
  'charecho copies a file onto itself without end'
  'charecho_test=*'

  charcopy/copy_check.cpp
  'bool may_be(file_identity const &file, file_kind kind) { return file.kind == kind || file.kind == file_kind::unknown; }'
  'bool may_be(file_identity const &file, file_kind kind) { return file.kind == kind; }'
  'a stream whose identity cannot be read is taken for one of another kind'
  "${injected}charecho_file_onto_itself:*/filecopy_from_the_pipe_of_the_names:*/filecopy_into_its_standard_output"

  charcopy/charecho.cpp
  '    if (!std::ferror(stdin))'
  '    if (true)'
  'charecho copies after its first read failed'
  "${injected}charecho_file_onto_itself"

  charcopy/filecopy.cpp
  '    int current_char;'
  '    char current_char;'
  'filecopy narrows the character value, so byte 255 ends the copy'
  'filecopy_test=*'

  charcopy/filecopy.cpp
  '#define NAME_LIMIT 63'
  '#define NAME_LIMIT 64'
  'filecopy takes a name one byte longer than its limit'
  'filecopy_test=*'

  charcopy/filecopy.cpp
  '    if (std::ferror(stdin)) {'
  '    if (false) {'
  'filecopy takes a failed read for the end of a name'
  'filecopy_test=*'

  charcopy/filecopy.cpp
  '    if (next_char != EOF && !std::isspace(next_char)) {'
  '    if (false) {'
  'filecopy takes a name cut at its limit'
  'filecopy_test=*'

  charcopy/platform_posix.cpp
  'int open_for_reading(char const *name) { return open(name, O_RDONLY | O_NONBLOCK); }'
  'int open_for_reading(char const *name) { return open(name, O_RDWR | O_NONBLOCK); }'
  'filecopy opens the source for writing too'
  'filecopy_test=*'

  charcopy/filecopy.cpp
  '    if (descriptor < 0 || source.kind == file_kind::directory) {'
  '    if (descriptor < 0) {'
  'filecopy takes a folder for a source'
  'filecopy_test=*'

  charcopy/filecopy.cpp
  '    if (one_file const verdict = is_one_file_of_kind(file_kind::pipe, source, input); verdict != one_file::no) {'
  '    if (one_file const verdict = one_file::no; verdict != one_file::no) {'
  'filecopy copies the pipe that held the names'
  "${injected}filecopy_from_the_pipe_of_the_names"

  charcopy/filecopy.cpp
  '    if (one_file const verdict = is_one_file(source, output); verdict != one_file::no) {'
  '    if (one_file const verdict = is_one_file(source, output); verdict == one_file::yes) {'
  'filecopy truncates an output that it cannot tell from the source'
  "${injected}filecopy_source_*"

  charcopy/filecopy.cpp
  '    if (one_file const verdict = is_one_file(source, output); verdict != one_file::no) {'
  '    if (one_file const verdict = is_one_file(source, output); false) {'
  'filecopy truncates a source named twice'
  'filecopy_test=*'

  charcopy/filecopy.cpp
  '    if (one_file const verdict = is_one_file_of_kind(file_kind::regular, output, standard_output);'
  '    if (one_file const verdict = one_file::no;'
  'filecopy copies into its own standard output'
  'filecopy_test=*'

  charcopy/filecopy.cpp
  '        if (putc_unlocked(current_char, output_file) == EOF)'
  '        if (putc_unlocked(current_char, output_file) == EOF && false)'
  'filecopy goes on writing into a failed output'
  'filecopy_test=*'

  charcopy/filecopy.cpp
  '    if (std::ferror(source_file)) {'
  '    if (false) {'
  'filecopy reports a failed read as a copy'
  'filecopy_test=*'

  charcopy/filecopy.cpp
  '    bool written = !std::ferror(output_file);'
  '    bool written = true;'
  'filecopy reports a failed write as a copy'
  'filecopy_test=*'

  charcopy/filecopy.cpp
  '    if (std::fflush(stdout) == EOF || std::ferror(stdout) || std::fclose(stdout) == EOF) {'
  '    if (std::fflush(stdout) == EOF || std::fclose(stdout) == EOF) {'
  'filecopy trusts a later flush and misses a lost message'
  'filecopy_test=*'

  charcopy/filecopy.cpp
  '        if (int const error = output.lost ? output.error : errno; error == 0)'
  '        if (int const error = output.lost ? errno : errno; error == 0)'
  'filecopy names the cause of a later call, not of the lost prompt'
  'fault_test=standard_output.*'

  charcopy/filecopy.cpp
  '    if ((std::fputs(prompt, stdout) == EOF || std::fflush(stdout) == EOF) && !output.lost)'
  '    if (std::fputs(prompt, stdout) == EOF && !output.lost)'
  'filecopy waits for a name before its prompt is shown, where the C library does not flush it'
  'musl/terminal_test=*filecopy*'

  charcopy/filecopy.cpp
  '        std::fprintf(stderr, "filecopy: %s: %s\n", name, std::strerror(error));'
  '            (void)error;'
  'filecopy does not say why'
  'filecopy_test=*'

  charcopy/copy_check.cpp
  '    return a.volume == b.volume ? one_file::yes : one_file::no;'
  '    return one_file::yes;'
  'the same-file check compares inode numbers alone'
  'filecopy_test=*'

  charcopy/copy_check.cpp
  '    if (a.kind == file_kind::unknown || b.kind == file_kind::unknown)'
  '    if (false)'
  'a file whose identity cannot be read counts as another file'
  "${injected}filecopy_*:*/charecho_*"

  charcopy/platform_posix.cpp
  '        descriptor = open(name, O_WRONLY);'
  '        descriptor = open(name, O_WRONLY | O_TRUNC);'
  'filecopy truncates the output before it is checked'
  'filecopy_test=*'

  charcopy/platform_posix.cpp
  '    int descriptor = open(name, O_WRONLY | O_CREAT | O_EXCL, static_cast<mode_t>(permissions));'
  '    int descriptor = open(name, O_WRONLY | O_CREAT, static_cast<mode_t>(permissions));'
  'filecopy takes every output for a new file'
  'filecopy_test=*'

  charcopy/platform_posix.cpp
  'void writes_to_closed_pipes_fail() { std::signal(SIGPIPE, SIG_IGN); }'
  'void writes_to_closed_pipes_fail() {}'
  'filecopy is ended by SIGPIPE before it tells how the copy went'
  'filecopy_test=*'

  charcopy/filecopy.cpp
  '    if (static_cast<long long>(taken) != end - start) {'
  '    if (false) {'
  'filecopy takes a name cut at a NUL byte'
  'filecopy_test=*'

  charcopy/platform_posix.cpp
  'int open_for_reading(char const *name) { return open(name, O_RDONLY | O_NONBLOCK); }'
  'int open_for_reading(char const *name) { return open(name, O_RDONLY); }'
  'filecopy waits for ever on the FIFO that held the names'
  'filecopy_test=*fifo_of_the_names*'

  charcopy/filecopy.cpp
  '            if (std::remove(output_name) != 0)'
  '            if (std::remove(output_name) != 0 && false)'
  'filecopy says nothing of a file that it made and could not remove'
  'fault_test=filecopy_with_fallible_fdopen.*'

  charcopy/filecopy.cpp
  '    if (std::fflush(stdout) == EOF || std::ferror(stdout) || std::fclose(stdout) == EOF) {'
  '    if (std::fflush(stdout) == EOF || std::ferror(stdout)) {'
  'filecopy misses an error that only the close of standard output sees'
  'fault_test=standard_output.*'

  charcopy/charecho.cpp
  '    if (std::fflush(stdout) == EOF || std::ferror(stdout) || (std::fclose(stdout) == EOF && errno != EBADF)) {'
  '    if (std::fflush(stdout) == EOF || std::ferror(stdout)) {'
  'charecho misses an error that only the close of standard output sees'
  'fault_test=standard_output.*'

  formattour/formattour.cpp
  '    if (std::fflush(stdout) == EOF || std::ferror(stdout) || std::fclose(stdout) == EOF) {'
  '    if (std::fflush(stdout) == EOF || std::ferror(stdout)) {'
  'formattour misses an error that only the close of standard output sees'
  'fault_test=standard_output.*'

  charcopy/platform_posix.cpp
  '    int descriptor = open(name, O_WRONLY | O_CREAT | O_EXCL, static_cast<mode_t>(permissions));'
  '    int descriptor = open(name, O_WRONLY | O_CREAT | O_EXCL, static_cast<mode_t>(permissions | 0666));'
  'filecopy makes a copy of a private file readable by all'
  'filecopy_test=*'

  charcopy/platform_posix.cpp
  '    for (int descriptor = 0; descriptor <= 2; ++descriptor)'
  '    for (int descriptor = 3; descriptor <= 2; ++descriptor)'
  'filecopy lets a file take the place of a closed standard stream, which then gets its messages'
  'filecopy_test=*'

  charcopy/copy_check.cpp
  '    if (a.index[0] != b.index[0] || a.index[1] != b.index[1])'
  '    if (a.volume != 0 && b.volume != 0 && (a.index[0] != b.index[0] || a.index[1] != b.index[1]))'
  'files with different IDs, one on a volume that cannot be told, are not told apart (a false refusal under Wine)'
  'win64/filecopy_test=*standard_streams*'

  charcopy/filecopy.cpp
  '    int cause = errno;'
  '    int cause = 0;'
  'filecopy loses the cause of the write that ended the copy'
  'filecopy_test=*'

  charcopy/filecopy.cpp
  '    if (written && std::fclose(output_file) == EOF) {'
  '    if (!written || std::fclose(output_file) == EOF) {'
  'filecopy takes the cause of a failed write after the source is closed'
  'musl/filecopy_test=*failed_write_from_a_fifo*'

  charcopy/platform_posix.cpp
  '    if (poll(&ready, 1, -1) == -1)'
  '    if (poll(&ready, 1, 0) == -1)'
  'filecopy reads a FIFO before its writer has come, and copies nothing'
  'filecopy_test=*fifo_whose_writer_comes_later*'

  charcopy/filecopy.cpp
  '    return name_limit - lead < needed ? lead : name_limit;'
  '    return name_limit - lead < needed ? lead + 1 : name_limit;'
  'filecopy cuts a character in two in the line of a long name'
  'filecopy_test=*'

  charcopy/charecho.cpp
  '    if (std::fflush(stdout) == EOF || std::ferror(stdout) || (std::fclose(stdout) == EOF && errno != EBADF)) {'
  '    if (std::fflush(stdout) == EOF || std::ferror(stdout) || std::fclose(stdout) == EOF) {'
  'charecho fails where it wrote nothing into a closed output'
  'charecho_test=*'

  # On Windows, under Wine.
  charcopy/platform_windows.cpp
  '    if (GetConsoleMode(handle, &mode))'
  '    if ((void)mode, false)'
  'charecho makes a console binary, where control-Z no longer ends the input'
  'win64/terminal_test=*charecho_ends*'

  charcopy/platform_windows.cpp
  '    if (GetConsoleMode(handle, &mode))'
  '    if ((void)mode, _isatty(_fileno(stream)))'
  'charecho leaves every character device in text mode, a serial port too'
  'win64/windows_test=*serial_port*'

  charcopy/platform_windows.cpp
  '        if (index[0] != 0 || index[1] != 0)'
  '        if (true)'
  'a file ID of zeros makes every two files one'
  'win64/windows_test=*zero_file_id*'

  charcopy/platform_windows.cpp
  '    if (query_file_index(handle, information))'
  '    if (false)'
  'no file index where a file system has no 128-bit file IDs'
  'win64/windows_test=*no_file_id*'

  charcopy/copy_check.cpp
  '    if (a.volume == 0 || b.volume == 0)'
  '    if (false)'
  'a file that Windows places on no volume counts as another file'
  'win64/windows_test=*standard_output*'

  charcopy/platform_windows.cpp
  '    int descriptor = _open(name, _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);'
  '    int descriptor = _open(name, _O_WRONLY | _O_CREAT | _O_EXCL, _S_IREAD | _S_IWRITE);'
  'filecopy writes a new output in text mode'
  'win64/filecopy_test=*'

  charcopy/filecopy.cpp
  '    binary_unless_console(stdin);'
  '    // binary_unless_console(stdin);'
  'filecopy reads the names in text mode, where control-Z cuts a name'
  'win64/filecopy_property_test=*'

  charcopy/platform_windows.cpp
  '    while (length > 0 && MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, name, length, nullptr, 0) == 0)'
  '    while (length > 0 && MultiByteToWideChar(code_page, 0, name, length, nullptr, 0) == 0)'
  'filecopy lets through a name that is no UTF-8, which Windows takes for another'
  'win64/filecopy_property_test=*'

  charcopy/platform_windows.cpp
  'bool truncate_to_empty(int descriptor) { return _chsize(descriptor, 0) == 0; }'
  'bool truncate_to_empty(int descriptor) { return descriptor >= 0; }'
  'filecopy leaves the rest of a longer output'
  'win64/filecopy_test=*'

  numberreport/numberreport.cpp
  '        if (errno == 0)'
  '        if (false)'
  'numberreport names a cause that the C library did not give'
  'win64/numberreport_test=*'

  cmake/programs.cmake
  '    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/packaging/windows/utf8.rc)'
  '    # no manifest'
  'names are read in the ANSI code page'
  'win64/windows_test=*utf8*'

  charcopy/platform_windows.cpp
  '        return {GetLastError() == NO_ERROR ? file_kind::other : file_kind::unknown};'
  '        return {file_kind::other};'
  'a file whose type Windows cannot tell is taken for a device'
  'win64/windows_test=*file_system*:*charecho_refuses*'
)
