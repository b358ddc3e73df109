# The stand-in file systems of the Windows copiers (windows_file_systems.cpp
# says what each answers): the build makes a copier with each, and
# windows_test holds each to rows of its own.
set(windows_file_systems no_file_id zero_file_id high_file_id alike_file_index no_volume no_file_id_no_volume
    no_identity unknown_type no_standard_info)
