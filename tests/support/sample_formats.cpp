/*
 * Hands each description to the sample writer under its format's name; a failing writer fails the
 * calling test.
 */
#include "support/sample_formats.h"

#include "support/sample_writer.h"

namespace quellix {

void writeVersionList(const std::string& file, const std::string& description) {
    runSampleWriter("version-list", file, description);
}

void writePackDatabase(const std::string& file, const std::string& description) {
    runSampleWriter("pack-database", file, description);
}

}  // namespace quellix
