/*
 * Decodes a tool's raw bytes only when text is asked for.
 */
#include "SystemDataInspector/ProviderCommandOutput.h"

#include "Scanner/TextRepair.h"

namespace brevanto {

std::string ProviderCommandOutput::text() const {
    return repairedUTF8(output);
}

} // namespace brevanto
