// filecopy: asks for two file names and copies the first file into the second.

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "charcopy/platform.h"

int main()
{
    // A name that the input never delivers stays empty, and no file can be
    // opened by an empty name.
    char source_name[64] = "";
    char output_name[64] = "";
    struct {
        char const *prompt;
        char *name;
        int failure; // the status when this name cannot be had
    } const questions[] = {
        {"Enter name of file to be copied: ", source_name, 1},
        {"Enter name of output file: ", output_name, 2},
    };
    std::FILE *source_file;
    std::FILE *output_file;
    file_identity source;
    file_identity output;
    int output_descriptor;
    bool created;
    int current_char;

    // The status tells how the copy went; lost prompts or messages are
    // reported but do not change it.
    auto const finish = [](int status) {
        if (std::fflush(stdout) == EOF || std::ferror(stdout))
            std::perror("filecopy: write error");
        return status;
    };
    // Beside a message on standard output, its cause on standard error.
    auto const say_why = [](char const *name, int error) {
        if (name[0] == '\0')
            std::fputs("filecopy: no name was given\n", stderr);
        else if (error != 0)
            std::fprintf(stderr, "filecopy: %s: %s\n", name, std::strerror(error));
    };

    // A reader that leaves makes a write fail, and that is reported, rather
    // than ending the program before it can tell how the copy went.
    writes_to_closed_pipes_fail();

    for (auto const &question : questions) {
        std::fputs(question.prompt, stdout);
        int next_char = EOF;
        errno = 0;
        if (std::scanf("%63s", question.name) == 1)
            std::ungetc(next_char = std::getchar(), stdin);
        if (std::ferror(stdin)) {
            // Some C libraries give no cause (mingw-w64's scanf puts errno back).
            if (errno == 0)
                std::fputs("filecopy: read error\n", stderr);
            else
                std::perror("filecopy: read error");
            return finish(question.failure);
        }
        // A name cut at 63 characters is not the name that was typed, and a
        // file under it may be another one; its rest would be taken for the
        // next name.
        if (next_char != EOF && !std::isspace(next_char)) {
            std::printf("Name %s... is longer than 63 characters.\n", question.name);
            return finish(question.failure);
        }
    }

    source_file = std::fopen(source_name, "rb");
    int error = errno;
    if (source_file != nullptr && (source = identity_of(source_file)).kind == file_kind::directory)
        error = EISDIR;
    if (source_file == nullptr || source.kind == file_kind::directory) {
        std::printf("Can't open %s for reading.\n", source_name);
        say_why(source_name, error);
        return finish(1);
    }
    // The names came through a pipe on standard input, whose buffered rest
    // is gone: a source that is that pipe, or may be, is refused.
    file_identity const input = identity_of(stdin);
    if (may_be(source, file_kind::pipe) && may_be(input, file_kind::pipe)) {
        if (one_file const verdict = is_one_file(source, input); verdict != one_file::no) {
            std::printf(verdict == one_file::yes
                            ? "%s is the standard input that holds the names.\n"
                            : "Can't tell whether %s is the standard input that holds the names.\n",
                        source_name);
            if (source.kind == file_kind::unknown)
                say_why(source_name, source.error);
            else
                say_why("standard input", input.error);
            return finish(1);
        }
    }

    // The output is opened without being truncated: an existing file is
    // truncated only once it is known to be neither the source nor, where
    // it is a regular file, standard output, which holds the prompts. A new
    // file is neither. A refusal has the status of the name whose file
    // cannot be told apart.
    output_descriptor = open_for_writing(output_name, created);
    if (output_descriptor < 0) {
        error = errno;
        std::printf("Can't open %s for writing.\n", output_name);
        say_why(output_name, error);
        return finish(2);
    }
    if (!created) {
        output = identity_of(output_descriptor);
        if (one_file const verdict = is_one_file(source, output); verdict != one_file::no) {
            bool const source_untold = verdict == one_file::unknown && source.index_bits == 0;
            std::printf(verdict == one_file::yes ? "%s and %s are the same file.\n"
                                                 : "Can't tell whether %s and %s are the same file.\n",
                        source_name, output_name);
            if (verdict == one_file::unknown)
                say_why(source_untold ? source_name : output_name, source_untold ? source.error : output.error);
            return finish(source_untold ? 1 : 2);
        }
        file_identity const standard_output = identity_of(stdout);
        if (one_file const verdict = is_one_file(output, standard_output);
            output.kind == file_kind::regular && may_be(standard_output, file_kind::regular) &&
            verdict != one_file::no) {
            std::printf(verdict == one_file::yes ? "%s is the standard output.\n"
                                                 : "Can't tell whether %s is the standard output.\n",
                        output_name);
            say_why("standard output", standard_output.error);
            return finish(2);
        }
    }
    if ((output_file = binary_stream_for_writing(output_descriptor)) == nullptr ||
        (!created && output.kind == file_kind::regular && !truncate_to_empty(output_descriptor))) {
        error = errno;
        if (output_file == nullptr) {
            // Nothing of a file that this run made is left behind.
            close_descriptor(output_descriptor);
            if (created)
                std::remove(output_name);
        }
        std::printf("Can't open %s for writing.\n", output_name);
        say_why(output_name, error);
        return finish(2);
    }

    while ((current_char = getc_unlocked(source_file)) != EOF)
        if (putc_unlocked(current_char, output_file) == EOF)
            break;

    // The output is flushed before it is closed: on Windows a close does not
    // report a flush that failed.
    bool const read_failed = std::ferror(source_file);
    error = errno;
    std::fclose(source_file);
    if (read_failed) {
        std::printf("Can't read %s.\n", source_name);
        say_why(source_name, error);
        return finish(1);
    }
    if (std::fflush(output_file) == EOF || std::ferror(output_file) || std::fclose(output_file) == EOF) {
        error = errno;
        std::printf("Can't write %s.\n", output_name);
        say_why(output_name, error);
        return finish(2);
    }
    std::puts("File has been copied.");
    return finish(0);
}
