// filecopy and the files that are not plain ones: permissions, FIFOs,
// devices and file systems of their own.
#include "copying.h"
#include "fifo_peer.h"
#include "filecopy_folder.h"
#include "runner.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The cause of a refusal, as the C library words it: for a folder that may
// not be written, permission denied. Root may write anywhere, so as root the
// program runs without the capabilities that override permissions; as
// another user it could not reach a program built in a private folder.
TEST_F(filecopy_with_permission_bits, says_why_a_folder_cannot_be_written)
{
    fs::create_directory(at("locked"));
    fs::permissions(at("locked"), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                      fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    run_options options{.input = "src locked/dst\n", .directory = folder.path()};
    if (::geteuid() == 0)
        options.tracer = {"setpriv", "--inh-caps=-dac_override,-dac_read_search",
                          "--bounding-set=-dac_override,-dac_read_search"};
    auto const result = run(FILECOPY, options);
    EXPECT_EQ(result.out, prompts + "Can't open locked/dst for writing.\n");
    EXPECT_EQ(result.err, "filecopy: locked/dst: Permission denied\n");
    EXPECT_EQ(result.status, 2);
    EXPECT_FALSE(fs::exists(at("locked/dst")));
}

// A new output gets the source's permission bits less the umask, as cp gives
// them, from the moment it is made: a private file is never copied open to
// all. An existing output keeps its own.
TEST_F(filecopy_with_permission_bits, gives_a_new_output_the_permissions_of_its_source)
{
    struct {
        char const *name; // and the peer test it comes from
        fs::perms source;
        char const *umask;
        char const *output; // made afresh, or existing with these permissions
        fs::perms existing;
        fs::perms expected;
    } const cases[] = {
        // coreutils tests/cp/perm.sh; NetBSD t_cp file_to_file_simple
        {"private_source", fs::perms(0600), "022", "new", fs::perms::none, fs::perms(0600)},
        {"program", fs::perms(0755), "022", "new", fs::perms::none, fs::perms(0755)},
        {"umask_077", fs::perms(0644), "077", "new", fs::perms::none, fs::perms(0600)},
        {"umask_000", fs::perms(0664), "000", "new", fs::perms::none, fs::perms(0664)},
        {"read_only_source", fs::perms(0444), "022", "new", fs::perms::none, fs::perms(0444)},
        // coreutils tests/cp/perm.sh: set-user-ID is not carried over by a plain copy
        {"set_user_id_dropped", fs::perms(04755), "022", "new", fs::perms::none, fs::perms(0755)},
        {"existing_output_keeps_its_own", fs::perms(0600), "022", "old", fs::perms(0664), fs::perms(0664)},
    };
    for (auto const &c : cases) {
        fs::remove(at("new"));
        write_file(at("old"), "an older file\n");
        if (c.existing != fs::perms::none)
            fs::permissions(at("old"), c.existing);
        fs::permissions(at("src"), c.source);
        auto const result =
            run(FILECOPY, {.tracer = {"sh", "-c", std::string("umask ") + c.umask + "; exec \"$@\"", "sh"},
                           .input = std::string("src ") + c.output + "\n",
                           .directory = folder.path()});
        EXPECT_EQ(result.out, prompts + copied) << c.name;
        EXPECT_EQ(result.status, 0) << c.name;
        EXPECT_EQ(fs::status(at(c.output)).permissions(), c.expected) << c.name;
        EXPECT_TRUE(read_file(at(c.output)) == source_bytes) << c.name;
    }
    fs::permissions(at("src"), fs::perms(0644));
}

// The FIFO that held the names, named as the source, has no writer left:
// opening it would wait for ever. It is refused without opening it.
TEST_F(filecopy_with_fifos, refuses_the_fifo_of_the_names_without_waiting)
{
    ASSERT_EQ(::mkfifo(at("ff").c_str(), 0600), 0);
    fifo_peer writer(at("ff"), O_WRONLY, writing({{"ff out\n"}}));
    auto const result = run(FILECOPY, {.input_path = at("ff"), .directory = folder.path(), .time_limit = 20s});
    writer.join();
    release_reader_of(at("ff"));
    EXPECT_FALSE(result.hung) << "it hung";
    EXPECT_EQ(result.out, prompts + "ff is the standard input that holds the names.\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_FALSE(fs::exists(at("out")));
}

// A FIFO as the source is read once its writer has come, as if its open had
// waited for one: read at once, it would seem empty.
TEST_F(filecopy_with_fifos, copies_from_a_fifo_whose_writer_comes_later)
{
    ASSERT_EQ(::mkfifo(at("ff").c_str(), 0600), 0);
    fifo_peer writer(at("ff"), O_WRONLY, writing({{"late\n"}}), 500ms);
    auto const result = run(FILECOPY, {.input = "ff out\n", .directory = folder.path(), .time_limit = 20s});
    // A writer that came too late for the program waits for a reader.
    int const reader = ::open(at("ff").c_str(), O_RDONLY | O_NONBLOCK);
    writer.join();
    ::close(reader);
    EXPECT_FALSE(result.hung) << "it hung";
    EXPECT_EQ(result.out, prompts + copied);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(read_file(at("out")), "late\n");
}

// A FIFO whose writer pauses between two writes is read whole: the source
// is blocking again once its writer has come, or the pause would end the
// copy halfway, "Resource temporarily unavailable".
TEST_F(filecopy_with_fifos, copies_a_fifo_whose_writer_pauses_between_writes)
{
    ASSERT_EQ(::mkfifo(at("ff").c_str(), 0600), 0);
    fifo_peer writer(at("ff"), O_WRONLY, writing({{"first\n", 300ms}, {"second\n"}}));
    auto const result = run(FILECOPY, {.input = "ff out\n", .directory = folder.path(), .time_limit = 20s});
    release_reader_of(at("ff"));
    writer.join();
    EXPECT_FALSE(result.hung) << "it hung";
    EXPECT_EQ(result.out, prompts + copied);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(read_file(at("out")), "first\nsecond\n");
}

// A copy from a FIFO into a full device: the cause is the failed write's,
// whatever the close of the FIFO did to errno after it.
TEST_F(filecopy_with_fifos, names_the_cause_of_a_failed_write_from_a_fifo)
{
    ASSERT_EQ(::mkfifo(at("ff").c_str(), 0600), 0);
    fifo_peer writer(at("ff"), O_WRONLY, writing({{std::string(200000, '\0')}}));
    auto const result = run(FILECOPY, {.input = "ff /dev/full\n", .directory = folder.path(), .time_limit = 20s});
    release_reader_of(at("ff"));
    writer.join();
    EXPECT_FALSE(result.hung) << "it hung";
    EXPECT_EQ(result.out, prompts + "Can't write /dev/full.\n");
    EXPECT_EQ(diagnostic(result.err), diagnostic("filecopy: /dev/full: No space left on device\n"));
    EXPECT_EQ(result.status, 2);
}

// An output pipe whose reader leaves mid-copy is a failed write of the copy.
TEST_F(filecopy_with_fifos, reports_an_output_fifo_whose_reader_leaves)
{
    write_file(at("big"), random_bytes());
    ASSERT_EQ(::mkfifo(at("ff").c_str(), 0600), 0);
    fifo_peer reader(at("ff"), O_RDONLY, [](int descriptor) {
        char ten[10];
        [[maybe_unused]] auto const n = ::read(descriptor, ten, sizeof ten);
    });
    auto const result = run(FILECOPY, {.input = "big ff\n", .directory = folder.path(), .time_limit = 20s});
    release_reader_of(at("ff"));
    reader.join();
    EXPECT_FALSE(result.hung) << "it hung";
    EXPECT_EQ(result.out, text(prompts + "Can't write ff.\n"));
    EXPECT_EQ(result.err, "filecopy: ff: Broken pipe\n");
    EXPECT_EQ(result.status, 2);
}

// Devices named as the output, fenced: a copy of the device in the folder
// stands for the one in /dev, which a faulty program run as root could
// remove or replace (coreutils tests/cp/special-f.sh; FreeBSD cp_test chrdev).
TEST_F(filecopy_with_posix_file_tree, copies_into_a_device)
{
    if (::mknod(at("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
        GTEST_SKIP() << "cannot make a device file (not root): " << std::strerror(errno);
    auto const result = copy("src null\n");
    EXPECT_EQ(result.out, prompts + copied);
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(fs::is_character_file(at("null"))) << "the device was replaced";
}

// A source that may be read but not written, such as a running program, is
// copied.
TEST_F(filecopy_with_permission_bits, copies_a_file_that_cannot_be_written)
{
    auto const result = copy("/proc/self/exe dst\n");
    EXPECT_EQ(result.out, prompts + copied);
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(read_file(at("dst")) == read_file(program_file(FILECOPY))) << "dst is not a copy of the program";
}

// A folder of the test's own made a mount point, in a mount namespace of the
// test's own, that nothing mounted under it reaches any other namespace:
// bound onto itself and made private. Where the folder's mount is shared,
// the binding has already reached the mounts that share it, and is undone
// there too; no file system is mounted in it. An empty string says why not.
std::string private_mount_point(std::string const &folder)
{
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0)
        return std::string("cannot mount (not root): ") + std::strerror(errno);
    std::ifstream mounts("/proc/self/mountinfo");
    bool shared = true; // until its line says otherwise
    for (std::string line; std::getline(mounts, line);) {
        std::istringstream fields(line);
        std::string id, parent, device, root, mount_point, options, field;
        fields >> id >> parent >> device >> root >> mount_point >> options;
        if (mount_point != folder)
            continue;
        shared = false;
        while (fields >> field && field != "-")
            shared = shared || field.starts_with("shared:");
    }
    if (shared) {
        ::umount(folder.c_str());
        return "the mount that holds " + folder + " is shared with other mount namespaces, or cannot be told";
    }
    if (::mount(nullptr, folder.c_str(), nullptr, MS_PRIVATE, nullptr) != 0)
        return std::string("cannot make a mount private: ") + std::strerror(errno);
    return "";
}

// Only a device and an inode number together name one file: files on two
// file systems may share the number. Two fresh file systems of their own
// hand out the same numbers to files made in the same order.
TEST(filecopy_with_mounts, copies_between_file_systems_whatever_their_inode_numbers)
{
    scratch_folder mounts;
    if (auto const why_not = private_mount_point(mounts.path()); !why_not.empty())
        GTEST_SKIP() << why_not;
    std::string const first = mounts.file("first");
    std::string const second = mounts.file("second");
    for (auto const &folder : {first, second}) {
        fs::create_directory(folder);
        ASSERT_EQ(::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=1m"), 0) << std::strerror(errno);
    }
    write_file(first + "/data", "data on the first\n");
    write_file(second + "/copy", "an older copy\n");
    struct stat source;
    struct stat output;
    ASSERT_EQ(::stat((first + "/data").c_str(), &source), 0);
    ASSERT_EQ(::stat((second + "/copy").c_str(), &output), 0);
    ASSERT_EQ(source.st_ino, output.st_ino) << "the two files did not get one inode number";
    ASSERT_NE(source.st_dev, output.st_dev);

    auto const result = run(FILECOPY, {.input = first + "/data " + second + "/copy\n"});
    EXPECT_EQ(result.out, prompts + copied);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(read_file(second + "/copy"), "data on the first\n");
    for (auto const &folder : {first, second, mounts.path()})
        ::umount(folder.c_str());
}

} // namespace
