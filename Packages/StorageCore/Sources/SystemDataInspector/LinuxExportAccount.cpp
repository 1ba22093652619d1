// The running account as the export redactor needs it: its login name from the password
// database and its home folder with every link resolved.

#include "SystemDataInspector/SystemDataExport.h"

#include <climits>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace brevanto::SystemDataExport {

Account Account::current(const RawPath& home) {
    Account account;
    long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    while (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE &&
           buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    if (found && found->pw_name)
        account.loginName = found->pw_name;

    if (auto path = home.cString()) {
        if (char* resolved = ::realpath(*path, nullptr)) {
            RawPath real{std::string(resolved)};
            std::free(resolved);
            if (real != home)
                account.resolvedHome = real.displayString();
        }
    }
    return account;
}

} // namespace brevanto::SystemDataExport
