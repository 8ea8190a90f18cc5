#pragma once
// What the stand-in server's load and hostile-client benches share: a raw TCP
// connection to the server on 127.0.0.1 (from a chosen loopback source address
// when given), and the numeric arguments of their command lines.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace benchloopback {

// A connection to 127.0.0.1:port, without Nagle, reads timing out after 10 s;
// -1 when it cannot be made.
inline int conecta(int port, const char* origem = nullptr)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (origem) {
        sockaddr_in src{};
        src.sin_family = AF_INET;
        inet_pton(AF_INET, origem, &src.sin_addr);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&src), sizeof src) != 0) {
            ::close(fd);
            return -1;
        }
    }
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<unsigned short>(port));
    inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    timeval tv{10, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    return fd;
}

// The arguments that are numbers, each bounded to 1..maximo; the options other
// benchmarks take (--benchmark_...) are ignored.
inline std::vector<int> numeros(int argc, char** argv, int maximo)
{
    std::vector<int> n;
    for (int i = 1; i < argc; ++i)
        if (argv[i][0] >= '0' && argv[i][0] <= '9')
            n.push_back(std::max(1, std::min(std::atoi(argv[i]), maximo)));
    return n;
}

} // namespace benchloopback
