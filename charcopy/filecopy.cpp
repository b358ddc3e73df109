// filecopy: asks for two file names and copies the first file into the second.

#include <cctype>
#include <cstdio>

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
    int current_char;
    int status = 0;

    // A reader that leaves makes a write fail, and that is reported, rather
    // than ending the program before it can tell how the copy went.
    writes_to_closed_pipes_fail();

    for (auto const &question : questions) {
        std::fputs(question.prompt, stdout);
        int next_char = EOF;
        if (std::scanf("%63s", question.name) == 1)
            std::ungetc(next_char = std::getchar(), stdin);
        if (std::ferror(stdin)) {
            std::perror("filecopy: read error");
            status = question.failure;
            break;
        }
        // A name cut at 63 characters is not the name that was typed, and a
        // file under it may be another one; its rest would be taken for the
        // next name.
        if (next_char != EOF && !std::isspace(next_char)) {
            std::printf("Name %s... is longer than 63 characters.\n", question.name);
            status = question.failure;
            break;
        }
    }

    if (status != 0) {
        // Neither file is touched for a name that could not be had.
    } else if ((source_file = std::fopen(source_name, "rb")) == nullptr ||
               (source = identity_of(source_file)).kind == file_kind::directory) {
        std::printf("Can't open %s for reading.\n", source_name);
        status = 1;
    } else if (source.kind == file_kind::pipe && same_file(source, identity_of(stdin))) {
        // The names came through this pipe, and its buffered rest is gone.
        std::printf("%s is the standard input that holds the names.\n", source_name);
        status = 1;
    } else if (same_file(source, output = identity_of(output_name))) {
        // Opening the output would truncate the source before a byte is read.
        std::printf("%s and %s are the same file.\n", source_name, output_name);
        status = 2;
    } else if (output.kind == file_kind::regular && same_file(output, identity_of(stdout))) {
        // The prompts and messages would be written over the copy.
        std::printf("%s is the standard output.\n", output_name);
        status = 2;
    } else if ((output_file = std::fopen(output_name, "wb")) == nullptr) {
        std::printf("Can't open %s for writing.\n", output_name);
        status = 2;
    } else {
        while ((current_char = getc_unlocked(source_file)) != EOF)
            if (putc_unlocked(current_char, output_file) == EOF)
                break;

        // The output is flushed before it is closed: on Windows a close does
        // not report a flush that failed.
        int const read_failed = std::ferror(source_file);
        std::fclose(source_file);
        if (read_failed) {
            std::printf("Can't read %s.\n", source_name);
            status = 1;
        } else if (std::fflush(output_file) == EOF || std::ferror(output_file) || std::fclose(output_file) == EOF) {
            std::printf("Can't write %s.\n", output_name);
            status = 2;
        } else {
            std::puts("File has been copied.");
        }
    }

    // The status tells how the copy went; lost prompts or messages are
    // reported but do not change it.
    if (std::fflush(stdout) == EOF || std::ferror(stdout))
        std::perror("filecopy: write error");
    return status;
}
