#pragma once

#include <string>

namespace quellix {

// Fixtures written by the sample's own writers, which share no code with the readers under test.
// The descriptions are JSON, as the writers' command line documents.

/// {"names": bool, "entries": [{"path": text, "version": number} or {"hashes": [h0, h1, h2], "version": number}]}
void writeVersionList(const std::string& file, const std::string& description);
/// {"kind": "raw" | "sqlite", "schema": number, "files": [{"path": text, "version": number, "content": text}]}
void writePackDatabase(const std::string& file, const std::string& description);

}  // namespace quellix
