// fintide-server's command line as the integration tests and the service's benchmarks start it:
// header-only and standard C++ alone, so both may include it.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

namespace fintide::test {

// `binary` serving on 127.0.0.1 at `port`, then `extra`.
inline std::vector<std::string> server_args(const std::string& binary, int port,
                                            std::initializer_list<std::string> extra = {}) {
    std::vector<std::string> args = {binary, "--host", "127.0.0.1", "--port", std::to_string(port)};
    args.insert(args.end(), extra);
    return args;
}

}  // namespace fintide::test
