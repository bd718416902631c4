#pragma once

// The codec libraries as their users open them: on first use, with dlopen,
// each entry point looked up once with the type its header declares. A user
// keeps its own table of the entry points it calls and makes it through
// loadAvTable, so each table is loaded once and its failure told once.

#include <string>

namespace host {

enum class AvLibrary { Codec, Util, Resample, Format, Scale };

// The library of the major version our headers describe (another major
// version may lay its structures out differently), kept open until the
// process ends; null with the loader's reason in `why`.
void* openAvLibrary(AvLibrary which, std::string& why);

// An entry point of an opened library; null with the reason in `why`.
void* avSymbol(void* library, const char* name, std::string& why);

template <typename Entry>
bool lookUpAv(void* library, const char* name, Entry& entry, std::string& why)
{
    entry = reinterpret_cast<Entry>(avSymbol(library, name, why));
    return entry != nullptr;
}

// Tells on the alert sink that `what` has no codec libraries, and why.
void tellAvMissing(const char* what, const std::string& why);

// The table Table::load(why) fills, made the first time it is asked for;
// null ever after when a library or an entry point is missing, which is
// told once under `what`.
template <typename Table>
const Table* loadAvTable(const char* what)
{
    static const Table* const table = [what]() -> const Table* {
        auto* made = new Table();
        std::string why;
        if (made->load(why))
            return made;
        delete made;
        tellAvMissing(what, why);
        return nullptr;
    }();
    return table;
}

} // namespace host
