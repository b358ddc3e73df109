// Names of any bytes, generated, typed into filecopy through a pipe or
// from a file, in a folder of files that a careless reading of a name could
// harm. Whatever the names, either the copy went ahead, said so alone, and
// the one file named second now holds the bytes of the one named first, or
// filecopy refused with one of its lines, naming what was typed, and the
// cause on standard error where there is one, and changed nothing; one file
// under two names is refused; and it never waits.
#include "copying.h"
#include "property.h"
#include "runner.h"

#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

std::string const blanks = " \t\n\v\f\r";
std::string const long_name(name_limit, 'n');

// The folder's files; on POSIX also links, which Windows programs do not
// see as such.
std::map<std::string, std::string> const fixture_files = {
    {"src", line_ends_and_control_z + "\xef\xbb\xbf\x80"},
    {"old", std::string(100, 'o')},
    {"ou", "not named\n"},
    {"out\xef\xbf\xbd", "not named either\n"},
    {"empty", ""},
    {"caf\xc3\xa9", "\xc3\xa9t\xc3\xa9\n"},
    {long_name, "a long name\n"},
    {"sub/inner", "in a folder\n"},
};
std::map<std::string, std::string> const fixture_links = {
    {"sym", "src"}, {"to_old", "old"}, {"nowhere", "missing"}, {"to_fifo", "fifo"}};

// On POSIX, a FIFO, whose writer or reader the test plays, and a second
// name of src.
std::string const fifo = "fifo";
std::string const fifo_bytes = "from the FIFO, \x1a\r\n written in two parts\n";

void make_fixture(std::string const &folder)
{
    for (auto const &[name, bytes] : fixture_files) {
        fs::create_directories((fs::path(folder) / name).parent_path());
        write_file(folder + "/" + name, bytes);
    }
    if (!testing_windows_programs()) {
        for (auto const &[name, target] : fixture_links)
            fs::create_symlink(target, fs::path(folder) / name);
        fs::create_hard_link(fs::path(folder) / "src", fs::path(folder) / "hard");
        if (::mkfifo((fs::path(folder) / fifo).c_str(), 0644) != 0)
            throw std::runtime_error(std::string("mkfifo: ") + std::strerror(errno));
    }
}

// The far end of the folder's FIFO while filecopy runs: a writer that comes
// once filecopy reads and pauses between two writes, where the FIFO is
// named first; a reader, where it is named second alone. What the reader
// read is in read_bytes once it is stopped.
class fifo_end {
public:
    fifo_end(std::string path, bool writes) : path_(std::move(path))
    {
        if (writes) {
            thread_ = std::thread([this] { write_when_read(); });
        } else {
            descriptor_ = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK);
            thread_ = std::thread([this] { read_until_stopped(); });
        }
    }
    fifo_end(fifo_end const &) = delete;
    fifo_end &operator=(fifo_end const &) = delete;
    std::string const &stop()
    {
        stopped_ = true;
        if (thread_.joinable())
            thread_.join();
        return read_bytes_;
    }
    ~fifo_end() { stop(); }

private:
    void write_when_read()
    {
        // A reader that leaves makes a write fail, not end the test.
        sigset_t pipe_signal;
        sigemptyset(&pipe_signal);
        sigaddset(&pipe_signal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
        int descriptor = -1;
        while (!stopped_ && (descriptor = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK)) < 0)
            std::this_thread::sleep_for(5ms);
        if (descriptor < 0)
            return;
        ::fcntl(descriptor, F_SETFL, 0);
        auto const half = fifo_bytes.size() / 2;
        [[maybe_unused]] auto n = ::write(descriptor, fifo_bytes.data(), half);
        std::this_thread::sleep_for(50ms);
        n = ::write(descriptor, fifo_bytes.data() + half, fifo_bytes.size() - half);
        ::close(descriptor);
    }
    void read_until_stopped()
    {
        char buffer[4096];
        for (bool last = false; descriptor_ >= 0 && !last;) {
            last = stopped_;
            pollfd ready = {descriptor_, POLLIN, 0};
            ::poll(&ready, 1, 10);
            for (ssize_t n; (n = ::read(descriptor_, buffer, sizeof buffer)) > 0;)
                read_bytes_.append(buffer, static_cast<std::size_t>(n));
        }
        if (descriptor_ >= 0)
            ::close(descriptor_);
    }
    std::string path_;
    int descriptor_ = -1;
    std::atomic<bool> stopped_ = false;
    std::string read_bytes_;
    std::thread thread_;
};

// The file that a name opens in the folder. Windows takes each part of a
// name without its trailing dots, as every Windows program does.
fs::path on_disk(std::string const &folder, std::string const &name)
{
    if (!testing_windows_programs())
        return fs::path(folder) / name;
    fs::path windows_name;
    for (auto part : fs::path(name)) {
        std::string text = part.string();
        if (text != "." && text != "..")
            text.erase(text.find_last_not_of('.') + 1);
        windows_name /= text;
    }
    return fs::path(folder) / windows_name;
}

// Where a name leads in the folder, through links.
std::string resolved(std::string const &folder, std::string const &name)
{
    std::error_code error;
    fs::path const path = fs::weakly_canonical(on_disk(folder, name), error);
    return error ? name : fs::relative(path, fs::canonical(folder)).string();
}

// Whether two names open one file of the folder: through links, and a
// second name of a file.
bool one_file(std::string const &folder, std::string const &first, std::string const &second)
{
    // By the identities themselves: a FIFO is no file to std::filesystem.
    struct stat one;
    struct stat other;
    return ::stat(on_disk(folder, first).c_str(), &one) == 0 && ::stat(on_disk(folder, second).c_str(), &other) == 0 &&
           one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// What standard error says where a name cannot be opened: that none was
// given, or the name and why. Where the test can tell the cause (on POSIX,
// a name of nothing or of a folder) the cause too; "" where it cannot.
std::string cause_of(std::string const &folder, std::string const &name)
{
    if (name.empty())
        return "filecopy: no name was given\n";
    if (testing_windows_programs())
        return "";
    std::error_code error;
    auto const status = fs::status(on_disk(folder, name), error);
    if (fs::is_directory(status))
        return "filecopy: " + name + ": " + std::strerror(EISDIR) + "\n";
    if (!fs::exists(status))
        return "filecopy: " + name + ": " + std::strerror(ENOENT) + "\n";
    return "";
}

// The words of the input, as far as blanks part them.
std::vector<std::string> words_of(std::string const &typed)
{
    std::vector<std::string> words;
    std::string::size_type start = 0;
    while ((start = typed.find_first_not_of(blanks, start)) != std::string::npos) {
        auto const end = typed.find_first_of(blanks, start);
        words.push_back(typed.substr(start, end - start));
        start = end;
    }
    return words;
}

// Bytes that a reading of a name can get wrong: 0x1A (the end of a Windows
// text stream), NUL, CR, UTF-8 of one to four bytes, bytes that are no
// UTF-8, and plain letters. No letter in upper case (Windows' file names
// know no case) and no slash or backslash: every name stays in the folder.
rc::Gen<std::string> name_part()
{
    return rc::gen::oneOf(
        rc::gen::element<std::string>("a", "o", "u", "t", "n", "1", "_", ".", "-", "%s", "\x1a", std::string(1, '\0'),
                                      "\r", "\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x98\x80", "\xef\xbf\xbd"),
        rc::gen::map(rc::gen::inRange(0x80, 0x100), [](int byte) { return std::string(1, static_cast<char>(byte)); }),
        rc::gen::map(
            rc::gen::elementOf(std::vector<std::string>{"src", "old", "ou", "empty", "caf\xc3\xa9", "sub", "sub/inner",
                                                        "sym", "to_old", "nowhere", ".", "fifo", "hard"}),
            [](std::string name) { return name; }));
}

std::vector<std::string> const fixture_names = {
    "src",    "old",     "ou",  "empty", "caf\xc3\xa9", long_name, "sub",  "sub/inner", "sub/new",   "sym",
    "to_old", "nowhere", "new", ".",     "fifo",        "to_fifo", "hard", "./src",     "sub/../old"};

// Bytes that are no UTF-8: a continuation byte alone, a lead byte with too
// few after it (of each width), an overlong form, a surrogate, and bytes
// that never begin a character.
rc::Gen<std::string> not_utf8()
{
    return rc::gen::element<std::string>("\x80", "\xbf", "\xc3", "\xe2\x82", "\xf0\x9f\x98", "\xc0\xaf", "\xc1\xbf",
                                         "\xe0\x80\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xf5", "\xfe", "\xff");
}

rc::Gen<std::string> name()
{
    return rc::gen::weightedOneOf<std::string>({
        // The fixture's names as they are, and new ones.
        {4, rc::gen::elementOf(fixture_names)},
        // One of them with a byte that a careless reading cuts it at, or
        // changes: a name that nobody typed would be the one before it.
        {2, rc::gen::map(rc::gen::tuple(rc::gen::elementOf(fixture_names),
                                        rc::gen::element<std::string>("\x1a", std::string(1, '\0'), "\r"),
                                        rc::gen::element<std::string>("", "t", "\xa9")),
                         [](std::tuple<std::string, std::string, std::string> const &t) {
                             return std::get<0>(t) + std::get<1>(t) + std::get<2>(t);
                         })},
        // Or with bytes that are no UTF-8, which a system may take for
        // another name.
        {3, rc::gen::map(rc::gen::tuple(rc::gen::elementOf(fixture_names), not_utf8(),
                                        rc::gen::element<std::string>("", "t", "\xa9")),
                         [](std::tuple<std::string, std::string, std::string> const &t) {
                             return std::get<0>(t) + std::get<1>(t) + std::get<2>(t);
                         })},
        // Names near the limit, in characters of every width.
        {1, rc::gen::map(
                rc::gen::pair(rc::gen::inRange(static_cast<int>(name_limit) - 3, static_cast<int>(name_limit) + 5),
                              rc::gen::element<std::string>("n", "\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x98\x80")),
                [](std::pair<int, std::string> const &p) {
                    std::string name;
                    while (name.size() < static_cast<std::size_t>(p.first))
                        name += p.second;
                    return name.substr(0, p.first);
                })},
        // Anything made of the parts.
        {2, rc::gen::map(rc::gen::container<std::vector<std::string>>(name_part()),
                         [](std::vector<std::string> const &parts) {
                             std::string name;
                             for (auto const &part : parts)
                                 name += part;
                             return name;
                         })},
    });
}

rc::Gen<std::string> blank_run()
{
    return rc::gen::map(rc::gen::nonEmpty(rc::gen::container<std::string>(rc::gen::elementOf(blanks))),
                        [](std::string run) { return run; });
}

// A run, and what the folder held before and after it.
struct copy_run {
    std::string folder;
    std::vector<std::string> names; // as typed: the first two words
    run_result result;
    std::map<std::string, std::string> before;
    std::map<std::string, std::string> after;
    std::string fifo_read; // what the test read from the folder's FIFO
};

std::string name_or_none(copy_run const &r, std::size_t i) { return i < r.names.size() ? r.names[i] : ""; }

// The rule that a refusal of a name as it was read broke, or nothing: its
// line shows the name up to where it stops being one.
std::string broken_name_line(copy_run const &r, std::string const &line)
{
    static std::regex const name_line(R"(Name ([^\n]*)\.\.\. (is longer than (\d+) bytes|holds a NUL byte|)"
                                      R"(holds a byte that is not UTF-8)\.)");
    std::smatch parts;
    if (!std::regex_match(line, parts, name_line))
        return "it refused with a line that is not one of its own";
    std::string const name = name_or_none(r, static_cast<std::size_t>(r.result.status - 1));
    std::string const shown = parts[1].str();
    if (!name.starts_with(shown) || shown.size() == name.size())
        return "its line shows another name than the one typed";
    // Shown as printf shows it: up to a NUL byte.
    bool const cut_at_nul = name[shown.size()] == '\0';
    if (parts[3].matched && (parts[3].str() != std::to_string(name_limit) || name.size() <= name_limit ||
                             (shown.size() + 4 <= name_limit && !cut_at_nul)))
        return "it refused a name as too long, not at the limit";
    if (parts[2].str() == "holds a NUL byte" && !cut_at_nul)
        return "it refused a name for a NUL byte that it does not hold there";
    if (parts[2].str().ends_with("UTF-8") && !testing_windows_programs())
        return "a POSIX name is bytes, and was refused for them";
    if (!r.result.err.empty())
        return "it refused a name and wrote to standard error";
    return "";
}

// The rule that a refusal broke, or nothing.
std::string broken_refusal(copy_run const &r)
{
    if (r.result.status != 1 && r.result.status != 2)
        return "it ended with another status than 0, 1 or 2";
    if (r.after != r.before)
        return "it refused, and changed a file all the same";
    // One line after the prompts: the first alone where the first name
    // could not be had.
    std::string rest = r.result.out;
    for (auto const *prompt : {source_prompt, output_prompt})
        if (rest.starts_with(text(prompt)))
            rest.erase(0, text(prompt).size());
    std::string const line_end = text("\n");
    if (!rest.ends_with(line_end) || rest.find(line_end) != rest.size() - line_end.size())
        return "it refused without one line that says so";
    std::string const line = rest.substr(0, rest.size() - line_end.size());
    bool const at_the_first = r.result.status == 1 && line.starts_with("Name ");
    if (r.result.out != text(std::string(source_prompt) + (at_the_first ? "" : output_prompt) + line + "\n"))
        return "it refused after other prompts than those of the names it read";
    std::string const source = name_or_none(r, 0);
    std::string const output = name_or_none(r, 1);
    if (line.starts_with("Name "))
        return broken_name_line(r, line);
    for (auto const &[opened, how, status] :
         {std::tuple{source, " for reading.", 1}, std::tuple{output, " for writing.", 2}}) {
        if (line != "Can't open " + opened + how)
            continue;
        if (r.result.status != status)
            return "it could not open a file, and ended with the other name's status";
        std::string const cause = cause_of(r.folder, opened);
        if (!cause.empty() && diagnostic(r.result.err) != diagnostic(cause))
            return "standard error does not give the cause: " + cause;
        // "filecopy: NAME: " and a cause, on one line.
        std::string const named = "filecopy: " + opened + ": ";
        if (!opened.empty() && (!r.result.err.starts_with(named) || !r.result.err.ends_with("\n") ||
                                r.result.err.size() <= named.size() + 1))
            return "standard error does not name the file and its cause";
        return "";
    }
    if (line == source + " and " + output + " are the same file.") {
        if (!one_file(r.folder, source, output))
            return "it took two files for one";
        if (r.result.status != 2 || !r.result.err.empty())
            return "it refused one file under two names with another status than 2, or a cause";
        return "";
    }
    return "it refused with a line that is not one of its own";
}

// The rule that a copy broke, or nothing.
std::string broken_copy(copy_run const &r)
{
    if (r.result.out != text(prompts + copied))
        return "it copied without saying so alone";
    if (!r.result.err.empty())
        return "it copied and wrote to standard error";
    // Both names were read whole: they are the first two words.
    if (r.names.size() < 2)
        return "it copied without two names";
    if (one_file(r.folder, r.names[0], r.names[1]))
        return "it copied a file onto itself";
    std::string const source = resolved(r.folder, r.names[0]);
    std::string const output = resolved(r.folder, r.names[1]);
    if (r.before.count(source) == 0 || r.after.count(output) == 0)
        return "it copied a file that is not there, or into one that is not there";
    // The FIFO's bytes are those that its far end wrote or read.
    std::string const source_bytes = r.before.at(source) == "(fifo)" ? fifo_bytes : r.before.at(source);
    std::string const output_bytes = r.after.at(output) == "(fifo)" ? r.fifo_read : r.after.at(output);
    if (output_bytes != source_bytes)
        return "the file named second does not hold the bytes of the file named first";
    // The output's other names changed with it.
    auto changed = r.after;
    auto unchanged = r.before;
    for (auto const &[name, bytes] : r.after) {
        if (name == output || one_file(r.folder, name, output)) {
            changed.erase(name);
            unchanged.erase(name);
        }
    }
    if (changed != unchanged)
        return "a file that was not named second changed";
    return "";
}

// The rule that a run broke, or nothing.
std::string broken_rule(copy_run const &r)
{
    if (r.result.hung)
        return "it waited";
    return r.result.status == 0 ? broken_copy(r) : broken_refusal(r);
}

TEST(filecopy, takes_any_names_whole_or_refuses_them)
{
    check_property(
        [] {
            auto const leading = *rc::gen::oneOf(rc::gen::just(std::string()), blank_run());
            auto const first = *name();
            auto const between = *blank_run();
            auto const second = *name();
            auto const trailing = *rc::gen::oneOf(rc::gen::just(std::string()), blank_run());
            bool const from_a_file = *rc::gen::arbitrary<bool>();
            std::string const typed = leading + first + between + second + trailing;

            scratch_folder folder;
            scratch_folder names;
            make_fixture(folder.path());
            write_file(names.file("names"), typed);
            auto const before = folder_contents(folder.path());
            run_options options{.directory = folder.path(), .time_limit = 30s};
            if (from_a_file)
                options.input_path = names.file("names");
            else
                options.input = typed;
            RC_LOG() << "in a folder made as the test makes it: " << command_line(command(FILECOPY), typed, from_a_file)
                     << "\n";

            // The test plays the far end of the FIFO where it is named.
            auto const words = words_of(typed);
            std::optional<fifo_end> far_end;
            auto const names_fifo = [&](std::size_t i) {
                return i < words.size() && resolved(folder.path(), words[i]) == fifo;
            };
            if (!testing_windows_programs() && (names_fifo(0) || names_fifo(1)))
                far_end.emplace(folder.file(fifo), names_fifo(0));

            auto const result = run(FILECOPY, options);
            std::string const fifo_read = far_end ? far_end->stop() : "";
            std::string const broken =
                broken_rule({folder.path(), words, result, before, folder_contents(folder.path()), fifo_read});
            if (!broken.empty()) {
                // Said at once, as well: a run that fails only now and then
                // is not seen again when RapidCheck shrinks its input.
                std::cerr << broken << ": " << command_line(command(FILECOPY), typed, from_a_file) << "\nstatus "
                          << result.status << (result.hung ? " (hung)" : "") << ", output:\n"
                          << result.out << "\nerror:\n"
                          << result.err << "\n";
                RC_FAIL(broken);
            }
        },
        200, 100);
}

} // namespace
