/* The yardstick of a CGI program's start: a C program that copies a page, a file, to standard
   output, as a CGI program that had its answer at hand would. bench/startup_bench.sh times
   examples/order_cgi against it answering the same bytes.
       copy_page FILE */
#include <stdio.h>

int main(int argc, char** argv) {
    FILE* page = argc == 2 ? fopen(argv[1], "rb") : NULL;
    if (page == NULL) return 1;
    char buffer[65536];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, page)) > 0)
        if (fwrite(buffer, 1, got, stdout) != got) return 1;
    return fclose(page) != 0 || fflush(stdout) != 0;
}
