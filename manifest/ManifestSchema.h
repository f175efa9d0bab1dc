#pragma once
// The JSON Schema (draft 2020-12) of a style manifest, made from the tables
// the parser reads: the component table's keys and summaries, the effect
// names, the number columns with their ranges, the choice words and the
// conversion options. Editors that find it through a manifest's "$schema"
// complete and check the keys as they are typed.
//
// The schema accepts what ManifestParser accepts without a warning: a key or
// an effect the parser would skip with a warning is refused by the schema.
// Two faults only the parser sees: a key given twice and malformed JSON.

#include <string>

namespace manifest {

// The file name the schema is installed as (in share/tessaly/).
inline constexpr char kSchemaFileName[] = "manifest.schema.json";

// The schema as indented JSON text ending in a line feed.
std::string ManifestSchema();

} // namespace manifest
