#include "charcopy/copy_check.h"

namespace {

// IDs of one width are one file's only where they are equal, on any volume;
// equal ones name one file only on one volume, which a volume that cannot
// be told may not be.
one_file compare_indexes(file_identity const &a, file_identity const &b)
{
    if (a.index[0] != b.index[0] || a.index[1] != b.index[1])
        return one_file::no;
    if (a.volume == 0 || b.volume == 0)
        return one_file::unknown;
    return a.volume == b.volume ? one_file::yes : one_file::no;
}

bool may_be(file_identity const &file, file_kind kind) { return file.kind == kind || file.kind == file_kind::unknown; }

} // namespace

one_file is_one_file(file_identity const &a, file_identity const &b)
{
    if (a.kind == file_kind::closed || b.kind == file_kind::closed)
        return one_file::no;
    if (a.kind == file_kind::unknown || b.kind == file_kind::unknown)
        return one_file::unknown;
    if (a.kind != b.kind)
        return one_file::no;
    if (untold(a) || untold(b))
        return a.kind == file_kind::other ? one_file::no : one_file::unknown;
    if (a.index_bits == b.index_bits)
        return compare_indexes(a, b);
    // A 128-bit ID and a 64-bit index are not comparable; the two forms of
    // a Windows volume serial number share their low 32 bits.
    bool const volumes_told = a.volume != 0 && b.volume != 0;
    return volumes_told && (a.volume & 0xffffffff) != (b.volume & 0xffffffff) ? one_file::no : one_file::unknown;
}

one_file is_one_file_of_kind(file_kind kind, file_identity const &a, file_identity const &b)
{
    return may_be(a, kind) && may_be(b, kind) ? is_one_file(a, b) : one_file::no;
}
