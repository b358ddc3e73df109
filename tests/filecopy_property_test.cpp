// Names of any bytes, generated, typed into filecopy through a pipe or
// from a file, in a folder of files that a careless reading of a name could
// harm. Whatever the names, either the copy went ahead, and the one file
// named second now holds the bytes of the one named first, or filecopy
// refused with its line and changed nothing; and it never waits.
#include "copying.h"
#include "property.h"
#include "runner.h"

#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <tuple>
#include <vector>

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
std::map<std::string, std::string> const fixture_links = {{"sym", "src"}, {"to_old", "old"}, {"nowhere", "missing"}};

void make_fixture(std::string const &folder)
{
    for (auto const &[name, bytes] : fixture_files) {
        fs::create_directories((fs::path(folder) / name).parent_path());
        write_file(folder + "/" + name, bytes);
    }
    if (!testing_windows_programs())
        for (auto const &[name, target] : fixture_links)
            fs::create_symlink(target, fs::path(folder) / name);
}

// Where a name leads in the folder, through links. Windows takes each part
// of a name without its trailing dots, as every Windows program does.
std::string resolved(std::string const &folder, std::string const &name)
{
    fs::path windows_name;
    if (testing_windows_programs()) {
        for (auto part : fs::path(name)) {
            std::string text = part.string();
            if (text != "." && text != "..")
                text.erase(text.find_last_not_of('.') + 1);
            windows_name /= text;
        }
    }
    std::error_code error;
    fs::path const path =
        fs::weakly_canonical(fs::path(folder) / (testing_windows_programs() ? windows_name : fs::path(name)), error);
    return error ? name : fs::relative(path, fs::canonical(folder)).string();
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
        rc::gen::map(rc::gen::elementOf(std::vector<std::string>{"src", "old", "ou", "empty", "caf\xc3\xa9", "sub",
                                                                 "sub/inner", "sym", "to_old", "nowhere", "."}),
                     [](std::string name) { return name; }));
}

std::vector<std::string> const fixture_names = {"src",     "old",     "ou",        "empty",   "caf\xc3\xa9",
                                                long_name, "sub",     "sub/inner", "sub/new", "sym",
                                                "to_old",  "nowhere", "new",       "."};

rc::Gen<std::string> name()
{
    return rc::gen::weightedOneOf<std::string>({
        // The fixture's names as they are, and new ones.
        {4, rc::gen::elementOf(fixture_names)},
        // One of them with a byte that a careless reading cuts it at, or
        // changes: a name that nobody typed would be the one before it.
        {4, rc::gen::map(rc::gen::tuple(rc::gen::elementOf(fixture_names),
                                        rc::gen::element<std::string>("\x1a", std::string(1, '\0'), "\xfe", "\xc3"),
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

// The rule that a run broke, or nothing.
std::string broken_rule(std::string const &folder, std::string const &typed, run_result const &result,
                        std::map<std::string, std::string> const &before,
                        std::map<std::string, std::string> const &after)
{
    if (result.hung)
        return "it waited";
    if (result.status != 0) {
        if (result.status != 1 && result.status != 2)
            return "it ended with another status than 0, 1 or 2";
        if (after != before)
            return "it refused, and changed a file all the same";
        if (!result.out.ends_with(text("\n")) || result.out.ends_with(text(prompts)))
            return "it refused without a line that says so";
        return "";
    }
    if (!result.out.ends_with(text(copied)))
        return "it copied without saying so";
    // Both names were read whole: they are the first two words.
    auto const words = words_of(typed);
    if (words.size() < 2)
        return "it copied without two names";
    std::string const source = resolved(folder, words[0]);
    std::string const output = resolved(folder, words[1]);
    if (before.count(source) == 0 || after.count(output) == 0 || after.at(output) != before.at(source))
        return "the file named second does not hold the bytes of the file named first";
    auto changed = after;
    auto unchanged = before;
    changed.erase(output);
    unchanged.erase(output);
    if (changed != unchanged)
        return "a file that was not named second changed";
    return "";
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

            auto const result = run(FILECOPY, options);
            std::string const broken =
                broken_rule(folder.path(), typed, result, before, folder_contents(folder.path()));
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
