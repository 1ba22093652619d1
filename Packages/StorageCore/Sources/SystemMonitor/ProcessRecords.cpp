/*
 * Builds the text key of a listening port and hashes the process records for use in unordered
 * containers. Each hash takes in the same fields as the record's defaulted equality, so equal
 * records hash alike.
 */
#include "SystemMonitor/ProcessRecords.h"

#include "StorageDomain/ValueHash.h"

namespace brevanto {

std::string ListeningPort::id() const {
    return std::to_string(pid) + "-" + std::to_string(port) + "-" + address;
}

} // namespace brevanto

std::size_t
std::hash<brevanto::ProcessIdentity>::operator()(const brevanto::ProcessIdentity& identity) const noexcept {
    std::size_t seed = brevanto::hashValues(identity.pid, identity.startSeconds, identity.startMicroseconds);
    // A mark before the path, so that no path's hash can pass for an absent one.
    brevanto::hashCombine(seed, identity.executable ? 1 : 0);
    // The path is read only when present; dereferencing an empty optional would be undefined.
    if (identity.executable)
        brevanto::hashCombine(seed, brevanto::hashOf(*identity.executable));
    return seed;
}

std::size_t std::hash<brevanto::ProcessRow>::operator()(const brevanto::ProcessRow& row) const noexcept {
    return brevanto::hashValues(row.identity, row.parentPID, row.name, row.userID, row.isOwn, row.cpu,
                                row.footprintBytes);
}

std::size_t
std::hash<brevanto::ListeningPort>::operator()(const brevanto::ListeningPort& port) const noexcept {
    // ProcessSampler::listeningPorts relies on this hash to drop repeated entries.
    return brevanto::hashValues(port.pid, port.port, port.address, port.isIPv6);
}
