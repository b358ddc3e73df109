// What filecopy's tests share: a folder of files to copy and copy over,
// the bytes of its source, a name at the limit, the first prompt, and the
// kinds of the folder whose tests need what some targets lack.
#pragma once

#include "copying.h"
#include "runner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

inline std::string const source_bytes = every_byte_value() + "\nlast line without a newline";
inline std::string const long_name(name_limit, 'n');
inline std::string const first_prompt = std::string(source_prompt);

// A folder with a source, an empty file, a subfolder, links to the source and
// an output file that exists already and is longer than the source.
class filecopy_folder : public testing::Test {
protected:
    filecopy_folder()
    {
        write_file(at("src"), source_bytes);
        write_file(at("empty"), "");
        write_file(at("ends"), line_ends_and_control_z);
        write_file(at(long_name), source_bytes);
        write_file(at("%s%n"), source_bytes);
        write_file(at("old"), std::string(2 * source_bytes.size(), 'o'));
        std::filesystem::create_directory(at("sub"));
        std::filesystem::create_hard_link(at("src"), at("hard"));
        std::filesystem::create_symlink("src", at("sym"));
        std::filesystem::create_symlink("missing", at("nowhere"));
        std::filesystem::create_symlink("sym", at("sym2"));
        std::filesystem::create_symlink("old", at("to_old"));
        // A hole of a mebibyte between two ends.
        write_file(at("sparse"), "head");
        std::filesystem::resize_file(at("sparse"), 1 << 20);
        std::ofstream(at("sparse"), std::ios::binary | std::ios::app) << "tail";
    }

    std::string at(std::string const &name) const { return folder.file(name); }

    run_result copy(std::string const &typed) const
    {
        return run(FILECOPY, {.input = typed, .directory = folder.path()});
    }

    std::map<std::string, std::string> files() const { return folder_contents(folder.path()); }

    scratch_folder folder;
};

// The folder's tests that need what some targets lack (tests/CMakeLists.txt).
class filecopy_with_closable_standard_descriptors : public filecopy_folder {};
class filecopy_with_descriptor_limits : public filecopy_folder {};
class filecopy_with_fifos : public filecopy_folder {};
class filecopy_with_nonblocking_pipes : public filecopy_folder {};
class filecopy_with_permission_bits : public filecopy_folder {};
class filecopy_with_posix_file_tree : public filecopy_folder {};
class filecopy_with_preloaded_buffering : public filecopy_folder {};
