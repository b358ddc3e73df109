// filecopy: asks for two file names and copies the first file into the second.

#include <cstdio>

#include <sys/stat.h>

int main()
{
    // A name that the input never delivers stays empty, and no file can be
    // opened by an empty name.
    char source_name[64] = "";
    char output_name[64] = "";
    std::FILE *source_file;
    std::FILE *output_file;
    struct stat source_info;
    struct stat output_info;
    int current_char;
    int status;

    std::printf("Enter name of file to be copied: ");
    std::scanf("%63s", source_name);
    std::printf("Enter name of output file: ");
    std::scanf("%63s", output_name);

    source_file = std::fopen(source_name, "r");
    if (source_file == nullptr || fstat(fileno(source_file), &source_info) != 0 || S_ISDIR(source_info.st_mode)) {
        std::printf("Can't open %s for reading.\n", source_name);
        status = 1;
    } else if (stat(output_name, &output_info) == 0 && output_info.st_dev == source_info.st_dev &&
               output_info.st_ino == source_info.st_ino) {
        // Opening the output would truncate the source before a byte is read.
        std::printf("%s and %s are the same file.\n", source_name, output_name);
        status = 2;
    } else if ((output_file = std::fopen(output_name, "w")) == nullptr) {
        std::printf("Can't open %s for writing.\n", output_name);
        status = 2;
    } else {
        while ((current_char = getc_unlocked(source_file)) != EOF)
            if (putc_unlocked(current_char, output_file) == EOF)
                break;

        int const read_failed = std::ferror(source_file);
        std::fclose(source_file);
        if (read_failed) {
            std::printf("Can't read %s.\n", source_name);
            status = 1;
        } else if (std::ferror(output_file) || std::fclose(output_file) == EOF) {
            std::printf("Can't write %s.\n", output_name);
            status = 2;
        } else {
            std::puts("File has been copied.");
            status = 0;
        }
    }

    // The status tells how the copy went; lost prompts or messages are
    // reported but do not change it.
    if (std::fflush(stdout) == EOF || std::ferror(stdout))
        std::perror("filecopy: write error");
    return status;
}
