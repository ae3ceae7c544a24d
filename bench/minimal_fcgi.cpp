// The smallest FastCGI responder: the FastCGI library's accept loop answering every request
// with the same bytes, read once from the file its only argument names (the response of
// 'wbforms cgi' to the request bench/fcgi_load sends). bench/fcgi_bench.sh sets the FastCGI
// process of 'wbforms cgi' against it.
#include <fcgiapp.h>
#include <cstdio>


int main(int argc, char** argv) {
    if (argc != 2) return 2;
    std::FILE* file = std::fopen(argv[1], "rb");
    if (file == NULL) return 1;
    static char response[1 << 20];
    const size_t size = std::fread(response, 1, sizeof response, file);
    std::fclose(file);
    FCGX_Init();
    FCGX_Request request;
    FCGX_InitRequest(&request, 0, 0);
    while (FCGX_Accept_r(&request) >= 0) {
        FCGX_PutStr(response, static_cast<int>(size), request.out);
        FCGX_Finish_r(&request);
    }
    return 0;
}
