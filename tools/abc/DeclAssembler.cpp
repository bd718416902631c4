/*
 * Turns parsed declaration files into one AbcBlock and a list of symbols for it. All definitions
 * are first collected into m_entries, so that a name resolves whichever file declares it, and the
 * final class indices are chosen. Then each script is lowered through m_builder into methods,
 * classes and traits, and the scripts are added. Up to that point methods and classes are numbered
 * in the order they were created; the last two passes move them to their pinned indices and
 * rewrite the references. Bad declarations end in a DeclError, so no partial result is returned.
 */
#include "tools/abc/DeclAssembler.h"

#include <algorithm>
#include <limits>

#include "tools/abc/DeclError.h"

namespace abcasm {

namespace {

constexpr uint32_t kFirstApiMark = 0xE294;
constexpr int64_t kLastApiVersion = 66;

std::vector<std::string> packageParts(const std::string& package)
{
    std::vector<std::string> parts;
    size_t start = 0;
    // Only guards against an empty name, which gives no parts rather than one empty part;
    // otherwise the break ends the loop. "a.b.C" gives a, b and C. Script names are split the same
    // way.
    while (!package.empty()) {
        const size_t dot = package.find('.', start);
        // Without a further dot the length is still huge after the subtraction, and substr cuts it
        // to the rest of the string.
        parts.push_back(package.substr(start, dot - start));
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    return parts;
}

std::vector<std::string> joined(std::vector<std::string> parts, std::initializer_list<std::string> more)
{
    // The list was passed by value, so the caller's parts, such as a class's symbolParts, stay as
    // they were and can be extended again for the next symbol.
    parts.insert(parts.end(), more.begin(), more.end());
    return parts;
}

std::string qualified(const std::string& package, const std::string& name)
{
    // Gives "a.b:C" for class C in package a.b. Besides naming the class, this text is the URI of
    // its private and protected namespaces, or of an interface's member namespace.
    return package.empty() ? name : package + ":" + name;
}

std::string place(const std::string& file, int line)
{
    return file + ":" + std::to_string(line);
}

// The API-version mark, the character U+E294 + version, as UTF-8.
std::string markFor(int64_t version)
{
    const uint32_t c = kFirstApiMark + static_cast<uint32_t>(version);
    std::string mark;
    // The three-byte UTF-8 form is enough because marks run from U+E294 to U+E2D6. Version 0 gives
    // EE 8A 94. The version must already be in range, since nothing is checked here.
    mark += static_cast<char>(0xE0 | (c >> 12));
    mark += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    mark += static_cast<char>(0x80 | (c & 0x3F));
    return mark;
}

uint8_t functionBit(FunctionDecl::Kind kind)
{
    // One bit per kind, so that the kinds seen under one name can be merged into a single value; a
    // getter and a setter together give 6.
    switch (kind) {
    case FunctionDecl::Kind::Getter: return 2;
    case FunctionDecl::Kind::Setter: return 4;
    default: return 1;
    }
}

// Getters and setters pair up; anything else under one name is a duplicate.
bool canShareName(uint8_t first, uint8_t second)
{
    // A getter (2) and a setter (4) pass. Two getters share bit 2, and a plain function sets bit
    // 1, so both are refused, as is a third accessor after a complete pair (6). Zero on either
    // side never pairs.
    return first != 0 && second != 0 && ((first | second) & 1) == 0 && (first & second) == 0;
}

std::string nameOf(const Definition& definition)
{
    std::string name;
    std::visit([&](const auto& body) { name = body.name; }, definition.body);
    return name;
}

}

Assembly DeclAssembler::assemble(const std::vector<FileDecl>& files, AbcVersion version,
                                 std::optional<int> defaultApiVersion)
{
    // Checked once here because markFor() trusts its argument. No declaration is to blame, so the
    // error has no file and no line.
    if (defaultApiVersion && (*defaultApiVersion < 0 || *defaultApiVersion > kLastApiVersion))
        throw DeclError("", 0, "the default API version lies beyond 0 to " + std::to_string(kLastApiVersion));
    DeclAssembler assembler(version, defaultApiVersion);
    for (const FileDecl& file : files)
        assembler.collect(file);
    // Needs the classes of all files collected, and must run before any lowering, because
    // superName() and interfaceNames() compare the final indices.
    assembler.placeClasses();
    for (const FileDecl& file : files) {
        for (const ScriptDecl& script : file.scripts)
            assembler.lowerScript(file, script);
    }
    // Parts of one script may lie in different files, so its traits are complete only after the
    // loop over all files.
    assembler.addScripts();
    // Comes before the method pass because filler classes add methods of their own, which have to
    // be in the method table before it is renumbered.
    assembler.applyClassPins();
    assembler.applyMethodPins();
    return Assembly{std::move(assembler.m_builder.block()), std::move(assembler.m_symbols)};
}

void DeclAssembler::collect(const FileDecl& file)
{
    for (const ScriptDecl& script : file.scripts) {
        collectScript(file, script);
        for (const PackageDecl& package : script.packages) {
            const Scope scope = scopeOf(file, script, package);
            for (const Definition& definition : package.definitions)
                collectDefinition(scope, definition);
        }
    }
}

// Explicit script blocks of one name are parts of one script; a file's
// implicit script shares its name with nothing.
void DeclAssembler::collectScript(const FileDecl& file, const ScriptDecl& script)
{
    // Only the first part fills in the file and line, which later errors and symbols quote.
    // m_scriptNames keeps the order of first parts for scriptOrder().
    auto [it, added] = m_scripts.try_emplace(script.name);
    ScriptState& state = it->second;
    if (added) {
        state.file = file.path;
        state.line = script.line;
        state.implicit = script.implicit;
        m_scriptNames.push_back(script.name);
    } else if (state.implicit || script.implicit) {
        throw DeclError(file.path, script.line, "script '" + script.name + "' is already defined at " + place(state.file, state.line));
    }
    // Counted up here over all files and down again in lowerScript(), which thereby recognises the
    // last part.
    ++state.partsLeft;
    for (const MetadataDecl& entry : script.metadata) {
        if (entry.name != "Index")
            throw DeclError(file.path, entry.line, "a script takes no metadata but [Index(n)]");
    }
    const std::optional<uint32_t> pin = indexPin(file.path, script.metadata);
    if (!pin)
        return;
    // Several parts may repeat the same index, but two different ones for one script are refused.
    if (state.pin && *state.pin != *pin)
        throw DeclError(file.path, script.line, "script '" + script.name + "' already has the index " + std::to_string(*state.pin));
    state.pin = pin;
}

DeclAssembler::Scope DeclAssembler::scopeOf(const FileDecl& file, const ScriptDecl& script, const PackageDecl& package)
{
    Scope scope{file.path, script.name, package.name, {}};
    // The scope keeps pointers to the import declarations, so the parsed files must outlive it.
    // The order matters: findVisible() takes the first import that names the wanted definition, so
    // one at file level wins over one in the package.
    for (const auto* imports : {&file.imports, &script.imports, &package.imports}) {
        for (const ImportDecl& import : *imports)
            scope.imports.push_back(&import);
    }
    return scope;
}

// Private package definitions are in their script's private namespace, whose
// URI is the script's name.
std::pair<uint8_t, std::string> DeclAssembler::definitionNamespace(const Scope& scope, const Definition& definition) const
{
    const std::string mark = apiMarker(scope.file, definition.metadata);
    switch (definition.modifiers.access) {
    case Access::Public:
        // Public names alone fall back to the default API version; the other kinds are marked only
        // when the declaration has its own [API].
        return {NamespaceKind::Package, scope.package + publicApiMarker(scope.file, definition.metadata)};
    case Access::Private:
        return {NamespaceKind::Private, scope.script + mark};
    default:
        return {NamespaceKind::PackageInternal, scope.package + mark};
    }
}

// Records a definition without lowering it. The namespace is worked out now and kept in the entry,
// so that a reference from another file gives the same name as the definition itself.
void DeclAssembler::collectDefinition(const Scope& scope, const Definition& definition)
{
    const std::string& file = scope.file;
    const std::string& package = scope.package;
    Entry entry;
    entry.package = package;
    entry.name = nameOf(definition);
    entry.script = scope.script;
    entry.file = file;
    entry.line = definition.line;
    entry.isPublic = definition.modifiers.access == Access::Public;
    entry.isPrivate = definition.modifiers.access == Access::Private;
    entry.isFinal = definition.modifiers.isFinal;
    std::tie(entry.nsKind, entry.nsUri) = definitionNamespace(scope, definition);
    if (const auto* decl = std::get_if<ClassDecl>(&definition.body)) {
        entry.what = decl->isInterface ? Entry::What::Interface : Entry::What::Class;
        // For now the number in declaration order, interfaces included. lowerScript() walks files,
        // scripts, packages and definitions in the same order, so this is also the position at
        // which m_builder will hold the class. placeClasses() replaces it with the final index.
        entry.classIndex = m_classCount++;
        entry.classPin = indexPin(file, definition.metadata);
    } else if (const auto* function = std::get_if<FunctionDecl>(&definition.body)) {
        entry.what = Entry::What::Function;
        entry.functionKinds = functionBit(function->kind);
    } else if (std::holds_alternative<VarDecl>(definition.body)) {
        entry.what = Entry::What::Variable;
    } else {
        entry.what = Entry::What::Namespace;
        entry.uri = std::get<NamespaceDecl>(definition.body).uri;
    }
    // The key is package and name alone, so a class and a variable of one package cannot share a
    // name, nor can private definitions of two scripts in one package.
    auto [it, added] = m_entries.try_emplace({package, entry.name}, entry);
    if (added)
        return;
    Entry& first = it->second;
    if (!canShareName(first.functionKinds, entry.functionKinds))
        throw DeclError(file, definition.line, "'" + entry.name + "' is already defined at " + place(first.file, first.line));
    // The pair lives on in the entry of its first half; the merged bits make a third accessor of
    // that name fail.
    first.functionKinds |= entry.functionKinds;
}

// A script's initialiser follows the methods of its last part.
void DeclAssembler::lowerScript(const FileDecl& file, const ScriptDecl& script)
{
    ScriptState& state = m_scripts.at(script.name);
    for (const PackageDecl& package : script.packages) {
        const Scope scope = scopeOf(file, script, package);
        for (const Definition& definition : package.definitions)
            state.traits.push_back(lowerDefinition(scope, definition));
    }
    // Earlier parts leave only their traits in the state. The initialiser is created once, after
    // the last part, and its symbol points to where the first part was declared.
    if (--state.partsLeft > 0)
        return;
    state.init = m_builder.addMethod({});
    m_builder.addBody(state.init);
    addSymbol(BlockSymbol::Kind::Method, state.init, joined(packageParts(script.name), {"init"}), false, state.file, state.line);
}

void DeclAssembler::addScripts()
{
    // Scripts are added directly in their final order, so unlike classes and methods they need no
    // later renumbering.
    for (const std::string& name : scriptOrder()) {
        ScriptState& state = m_scripts.at(name);
        const uint32_t index = m_builder.addScript(state.init, std::move(state.traits));
        addSymbol(BlockSymbol::Kind::Script, index, packageParts(name), false, state.file, state.line);
    }
}

// Pinned scripts take their indices; the others fill the rest in the order
// of their first parts.
std::vector<std::string> DeclAssembler::scriptOrder() const
{
    // There are no filler scripts, so a pin must lie below the number of scripts: with three
    // scripts only 0 to 2 are accepted.
    std::vector<std::string> order(m_scriptNames.size());
    std::vector<bool> taken(order.size());
    for (const std::string& name : m_scriptNames) {
        const ScriptState& state = m_scripts.at(name);
        if (!state.pin)
            continue;
        const uint32_t index = *state.pin;
        if (index >= order.size())
            throw DeclError(state.file, state.line, "script '" + name + "' has the index " + std::to_string(index) + ", but the block has "
                + std::to_string(order.size()) + " scripts");
        if (taken[index])
            throw DeclError(state.file, state.line, "script '" + name + "' has the index " + std::to_string(index) + " of script '" + order[index] + "'");
        taken[index] = true;
        order[index] = name;
    }
    size_t next = 0;
    for (const std::string& name : m_scriptNames) {
        if (m_scripts.at(name).pin)
            continue;
        // Cannot run past the end, since there are as many free places as scripts without a pin.
        // For A, B pinned to 0, and C, the result is B, A, C.
        while (taken[next])
            ++next;
        order[next++] = name;
    }
    return order;
}

std::optional<uint32_t> DeclAssembler::indexPin(const std::string& file, const std::vector<MetadataDecl>& entries) const
{
    std::optional<uint32_t> pin;
    for (const MetadataDecl& entry : entries) {
        if (entry.name != "Index")
            continue;
        if (pin)
            throw DeclError(file, entry.line, "a declaration has one index");
        // Accepts one item without a key, made of 1 to 9 digits. The largest value, 999999999,
        // fits uint32_t, so the conversion below cannot overflow.
        const bool number = entry.items.size() == 1 && entry.items[0].first.empty() && !entry.items[0].second.empty()
            && entry.items[0].second.size() <= 9 && entry.items[0].second.find_first_not_of("0123456789") == std::string::npos;
        if (!number)
            throw DeclError(file, entry.line, "Index takes one decimal number");
        pin = static_cast<uint32_t>(std::stoul(entry.items[0].second));
    }
    return pin;
}

void DeclAssembler::refuseIndex(const std::string& file, const std::vector<MetadataDecl>& entries)
{
    // Without this check an index on a variable or namespace would vanish silently, because
    // metadata() leaves Index out of the block.
    for (const MetadataDecl& entry : entries) {
        if (entry.name == "Index")
            throw DeclError(file, entry.line, "only functions, classes and scripts take an index");
    }
}

void DeclAssembler::pinMethod(uint32_t method, const std::string& file, const std::vector<MetadataDecl>& entries)
{
    const std::optional<uint32_t> pin = indexPin(file, entries);
    if (!pin)
        return;
    // A pin was found, so there is at least one entry to take the line from.
    const int line = entries.front().line;
    // The map is keyed by the method's provisional index, so a clash of wanted indices has to be
    // searched for. Refusing it here is what lets applyMethodPins() give each method its own
    // place.
    for (const auto& [other, earlier] : m_methodPins) {
        if (earlier.index == *pin)
            throw DeclError(file, line, "method index " + std::to_string(*pin) + " is already taken at " + place(earlier.file, earlier.line));
    }
    m_methodPins[method] = MethodPin{*pin, file, line};
}

namespace {

void remapCodeTraits(std::vector<Trait>& traits, const std::vector<uint32_t>& newIndex)
{
    for (Trait& trait : traits) {
        const uint8_t kind = trait.kind;
        // Only these kinds hold a method index. A class trait holds a class index and would be
        // corrupted by this table; remapClassTraits() handles those.
        if (kind == TraitKind::Method || kind == TraitKind::Getter || kind == TraitKind::Setter || kind == TraitKind::Function)
            trait.index = newIndex[trait.index];
    }
}

}

// Pinned methods move to their indices; the others fill the free indices in
// declaration order. Free indices left below the highest pin get methods
// without name, body or trait, so that every pin is reached.
void DeclAssembler::applyMethodPins()
{
    if (m_methodPins.empty())
        return;
    AbcBlock& block = m_builder.block();
    const uint32_t count = static_cast<uint32_t>(block.methods.size());
    uint32_t total = count;
    // The table must reach the highest pin: three methods with one pinned to 4 need five places.
    // It never shrinks below the number of methods.
    for (const auto& [method, pin] : m_methodPins)
        total = std::max(total, pin.index + 1);
    std::vector<uint32_t> newIndex(count);
    std::vector<bool> taken(total);
    // Pins are placed first so that the others can avoid them. With methods 0, 1 and 2 and method
    // 0 pinned to 4, method 0 goes to 4, methods 1 and 2 go to 0 and 1, and places 2 and 3 stay
    // free.
    for (const auto& [method, pin] : m_methodPins) {
        newIndex[method] = pin.index;
        taken[pin.index] = true;
    }
    uint32_t next = 0;
    for (uint32_t method = 0; method < count; ++method) {
        if (m_methodPins.contains(method))
            continue;
        // Stays in range because the table has at least one place for each method and the pins are
        // distinct.
        while (taken[next])
            ++next;
        newIndex[method] = next;
        taken[next] = true;
    }
    std::vector<MethodInfo> methods(total);
    for (uint32_t method = 0; method < count; ++method)
        methods[newIndex[method]] = std::move(block.methods[method]);
    block.methods = std::move(methods);
    // Whatever is still not taken keeps a default MethodInfo. It gets a symbol without a name, so
    // that the symbols account for these indices too.
    for (uint32_t index = 0; index < total; ++index) {
        if (!taken[index])
            addSymbol(BlockSymbol::Kind::Method, index, {}, false, "", 0);
    }
    // From here on each stored method index is translated: body owners, instance, class and script
    // initialisers, and the method traits of all four. A new field that holds a method index must
    // be added here, or it would point to a different method after a move.
    for (MethodBody& body : block.bodies) {
        body.method = newIndex[body.method];
        remapCodeTraits(body.traits, newIndex);
    }
    for (InstanceInfo& instance : block.instances) {
        instance.iinit = newIndex[instance.iinit];
        remapCodeTraits(instance.traits, newIndex);
    }
    for (ClassInfo& classInfo : block.classes) {
        classInfo.cinit = newIndex[classInfo.cinit];
        remapCodeTraits(classInfo.traits, newIndex);
    }
    for (ScriptInfo& script : block.scripts) {
        script.init = newIndex[script.init];
        remapCodeTraits(script.traits, newIndex);
    }
    for (BlockSymbol& symbol : m_symbols) {
        if (symbol.kind == BlockSymbol::Kind::Method && !symbol.nameParts.empty())
            symbol.index = newIndex[symbol.index];
    }
}

// Pinned classes take their indices and the others fill the rest in
// declaration order, before any class is lowered, so that the checks of
// bases and interfaces see the final order.
void DeclAssembler::placeClasses()
{
    // m_entries is keyed by name, so the classes are first put back into declaration order through
    // their provisional indices.
    std::vector<Entry*> classes(m_classCount);
    for (auto& [key, entry] : m_entries) {
        if (entry.what == Entry::What::Class || entry.what == Entry::What::Interface)
            classes[entry.classIndex] = &entry;
    }
    uint32_t total = m_classCount;
    std::map<uint32_t, const Entry*> pinned;
    for (const Entry* entry : classes) {
        if (!entry->classPin)
            continue;
        // Keyed by the wanted index, so a failed insertion means that two classes ask for the same
        // one; the error names the earlier of them.
        const auto [it, added] = pinned.emplace(*entry->classPin, entry);
        if (!added)
            throw DeclError(entry->file, entry->line, "class index " + std::to_string(*entry->classPin) + " is already taken at "
                + place(it->second->file, it->second->line));
        total = std::max(total, *entry->classPin + 1);
    }
    std::vector<bool> taken(total);
    for (const auto& [index, entry] : pinned)
        taken[index] = true;
    m_classIndices.assign(m_classCount, 0);
    uint32_t next = 0;
    for (uint32_t declared = 0; declared < m_classCount; ++declared) {
        Entry& entry = *classes[declared];
        // With A, B pinned to 0, C, and D pinned to 5, A gets 1 and C gets 2, while 3 and 4 remain
        // for fillers. The chosen index is stored as the pin, so afterwards each class has one.
        if (!entry.classPin) {
            while (taken[next])
                ++next;
            entry.classPin = next;
            taken[next] = true;
        }
        // The final index is kept twice: by declaration number, for moving the lowered classes in
        // applyClassPins(), and in the entry, for the order checks on bases and interfaces.
        m_classIndices[declared] = *entry.classPin;
        entry.classIndex = *entry.classPin;
    }
    // The gaps are only noted here, because the builder holds no classes yet; applyClassPins()
    // fills them.
    for (uint32_t index = 0; index < total; ++index) {
        if (!taken[index])
            m_fillerClasses.push_back(index);
    }
}

namespace {

void remapClassTraits(std::vector<Trait>& traits, const std::vector<uint32_t>& newIndex)
{
    for (Trait& trait : traits) {
        if (trait.kind == TraitKind::Class)
            trait.index = newIndex[trait.index];
    }
}

}

// Classes move to the indices placeClasses gave them; free indices below the
// highest pin get private classes without members, which no script defines.
void DeclAssembler::applyClassPins()
{
    // The indices are distinct, so without gaps a sorted list is 0, 1, 2 and so on: each class
    // already is where it belongs.
    if (m_fillerClasses.empty() && std::is_sorted(m_classIndices.begin(), m_classIndices.end()))
        return;
    AbcBlock& block = m_builder.block();
    // Each index up to the highest is either given to a declared class or noted as a gap, so the
    // two counts add up to the full table.
    const size_t total = m_classIndices.size() + m_fillerClasses.size();
    std::vector<InstanceInfo> instances(total);
    std::vector<ClassInfo> classes(total);
    for (size_t declared = 0; declared < m_classIndices.size(); ++declared) {
        // Instance and class infos are parallel lists joined only by position, so both halves of a
        // class must move to the same index.
        instances[m_classIndices[declared]] = std::move(block.instances[declared]);
        classes[m_classIndices[declared]] = std::move(block.classes[declared]);
    }
    block.instances = std::move(instances);
    block.classes = std::move(classes);
    for (uint32_t index : m_fillerClasses)
        addFillerClass(index);
    // Class and instance traits need no such pass, because lowerMember() makes them from functions
    // and variables only.
    for (MethodBody& body : block.bodies)
        remapClassTraits(body.traits, m_classIndices);
    for (ScriptInfo& script : block.scripts)
        remapClassTraits(script.traits, m_classIndices);
    for (BlockSymbol& symbol : m_symbols) {
        if (symbol.kind == BlockSymbol::Kind::Class)
            symbol.index = m_classIndices[symbol.index];
    }
    // Added after the loop above because these indices are already final; translating them with
    // m_classIndices would be wrong and could read past its end.
    for (uint32_t index : m_fillerClasses)
        addSymbol(BlockSymbol::Kind::Class, index, {}, false, "", 0);
}

void DeclAssembler::addFillerClass(uint32_t index)
{
    AbcBlock& block = m_builder.block();
    const std::string name = "$filler" + std::to_string(index);
    // The place already exists in the enlarged tables, so the class is filled in there instead of
    // being added through the builder, which would append it at the end.
    InstanceInfo& instance = block.instances[index];
    instance.name = m_builder.qname(m_builder.ns(NamespaceKind::Private, "$filler"), name);
    instance.superName = publicName("Object");
    // Both initialisers are added without a body. They come after all declared methods and are
    // renumbered with them when methods are pinned.
    instance.iinit = m_builder.addMethod({});
    block.classes[index].cinit = m_builder.addMethod({});
    addSymbol(BlockSymbol::Kind::Method, instance.iinit, {}, false, "", 0);
    addSymbol(BlockSymbol::Kind::Method, block.classes[index].cinit, {}, false, "", 0);
}

Trait DeclAssembler::lowerDefinition(const Scope& scope, const Definition& definition)
{
    const auto [nsKind, nsUri] = definitionNamespace(scope, definition);
    const uint32_t qname = m_builder.qname(m_builder.ns(nsKind, nsUri), nameOf(definition));
    // Functions and classes handle their own pins; on the remaining kinds an index is an error.
    if (!std::holds_alternative<FunctionDecl>(definition.body) && !std::holds_alternative<ClassDecl>(definition.body))
        refuseIndex(scope.file, definition.metadata);
    if (const auto* decl = std::get_if<ClassDecl>(&definition.body)) {
        // This is the builder's index, in declaration order, and not the one placeClasses() chose;
        // applyClassPins() translates the trait later.
        const uint32_t index = lowerClass(scope, definition, *decl);
        return Trait::classSlot(qname, index).withMetadata(metadata(definition.metadata));
    }
    if (const auto* function = std::get_if<FunctionDecl>(&definition.body)) {
        std::vector<std::string> parts = joined(packageParts(scope.package), {function->name});
        return functionTrait(scope, definition, *function, qname, !definition.modifiers.isNative, std::move(parts));
    }
    if (const auto* var = std::get_if<VarDecl>(&definition.body))
        return variableTrait(scope, *var, qname).withMetadata(metadata(definition.metadata));
    // A namespace declaration becomes a constant of type Namespace whose value is the declared
    // URI. Its own name still lives in the namespace that its access modifier gives.
    const Entry& entry = m_entries.at({scope.package, nameOf(definition)});
    const uint32_t ns = m_builder.ns(NamespaceKind::Namespace, entry.uri);
    return Trait::constant(qname, publicName("Namespace"), m_builder.namespaceValue(ns)).withMetadata(metadata(definition.metadata));
}

// Creates the methods of one class in a fixed order: constructor, class initialiser, then members
// as declared. Methods without a pin are numbered by this order, so changing it changes their
// indices in the block.
uint32_t DeclAssembler::lowerClass(const Scope& scope, const Definition& definition, const ClassDecl& decl)
{
    const ClassContext cls{scope, decl, qualified(scope.package, decl.name), joined(packageParts(scope.package), {decl.name}), definition.line};
    InstanceInfo instance = instanceHeader(cls, definition);
    instance.iinit = constructor(cls, decl);
    ClassInfo classInfo;
    classInfo.cinit = classInitialiser(cls);
    std::map<std::string, uint8_t> seen;
    for (const Definition& member : decl.members) {
        const auto* function = std::get_if<FunctionDecl>(&member.body);
        // constructor() has already lowered this one. In an interface a function named like the
        // interface is an ordinary member and stays in the loop.
        if (function && function->name == decl.name && !decl.isInterface)
            continue;
        // Closures have no trait, so they skip the duplicate check and may share a name. The
        // dereference relies on the flag being set on functions only.
        if (member.modifiers.isClosure) {
            addClosure(cls, member, *function);
            continue;
        }
        checkNewMember(cls, member, seen);
        lowerMember(cls, member, instance, classInfo);
    }
    const uint32_t index = m_builder.addClass(std::move(instance), std::move(classInfo));
    addSymbol(BlockSymbol::Kind::Class, index, cls.symbolParts, false, scope.file, cls.line);
    return index;
}

InstanceInfo DeclAssembler::instanceHeader(const ClassContext& cls, const Definition& definition)
{
    const Entry& self = m_entries.at({cls.scope.package, cls.decl.name});
    InstanceInfo instance;
    instance.name = m_builder.qname(m_builder.ns(self.nsKind, self.nsUri), cls.decl.name);
    if (cls.decl.isInterface) {
        // An interface returns early with no base class and no protected namespace; the flags
        // below apply to classes only.
        instance.flags = InstanceFlag::Sealed | InstanceFlag::Interface;
        instance.interfaces = interfaceNames(cls.scope, cls.decl, self);
        return instance;
    }
    instance.superName = superName(cls.scope, cls.decl, self);
    instance.interfaces = interfaceNames(cls.scope, cls.decl, self);
    instance.flags = InstanceFlag::ProtectedNs;
    if (!definition.modifiers.isDynamic)
        instance.flags |= InstanceFlag::Sealed;
    if (definition.modifiers.isFinal)
        instance.flags |= InstanceFlag::Final;
    // The same URI that memberNamespace() gives protected members without an API version, so that
    // they fall into the class's own protected namespace.
    instance.protectedNs = m_builder.ns(NamespaceKind::Protected, cls.uri);
    return instance;
}

uint32_t DeclAssembler::classInitialiser(const ClassContext& cls)
{
    MethodSpec spec;
    spec.name = cls.decl.name + "$cinit";
    const uint32_t cinit = m_builder.addMethod(spec);
    // Interfaces too: their class initialiser is code that does nothing.
    m_builder.addBody(cinit);
    addSymbol(BlockSymbol::Kind::Method, cinit, joined(cls.symbolParts, {"cinit"}), false, cls.scope.file, cls.line);
    return cinit;
}

uint32_t DeclAssembler::superName(const Scope& scope, const ClassDecl& decl, const Entry& self)
{
    // Index 0 stands for no base, which only the top-level Object has; other classes without an
    // extends clause get Object.
    if (!decl.base)
        return decl.name == "Object" && scope.package.empty() ? 0 : publicName("Object");
    // A base from outside the assembly has no entry. It is written by name only, without the
    // checks below.
    if (const Entry* base = resolveType(scope, *decl.base).entry) {
        const int line = decl.base->line;
        if (base->what == Entry::What::Interface)
            throw DeclError(scope.file, line, "class '" + decl.name + "' cannot extend interface '" + base->name + "'");
        if (base->isFinal)
            throw DeclError(scope.file, line, "class '" + decl.name + "' cannot extend final class '" + base->name + "'");
        // These are the final indices, so a pin can cause this error even when the source order is
        // right: a base pinned to 5 cannot serve a class at 2. Equality catches a class that
        // extends itself.
        if (base->classIndex >= self.classIndex)
            throw DeclError(scope.file, line, "'" + base->name + "' must be declared before '" + decl.name + "', which extends it");
    }
    return typeName(scope, *decl.base);
}

std::vector<uint32_t> DeclAssembler::interfaceNames(const Scope& scope, const ClassDecl& decl, const Entry& self)
{
    std::vector<uint32_t> names;
    for (const TypeRef& type : decl.interfaces) {
        if (const Entry* entry = resolveType(scope, type).entry) {
            if (entry->what != Entry::What::Interface)
                throw DeclError(scope.file, type.line, "'" + decl.name + "' cannot implement '" + entry->name + "', which is not an interface");
            // The same rule as for base classes, again on the final indices.
            if (entry->classIndex >= self.classIndex)
                throw DeclError(scope.file, type.line, "'" + entry->name + "' must be declared before '" + decl.name + "', which implements it");
        }
        names.push_back(typeName(scope, type));
    }
    return names;
}

uint32_t DeclAssembler::constructor(const ClassContext& cls, const ClassDecl& decl)
{
    const Definition* found = nullptr;
    for (const Definition& member : decl.members) {
        const auto* function = std::get_if<FunctionDecl>(&member.body);
        // Interfaces never match, so they fall through to an empty spec: they get a constructor
        // method, but no body for it.
        if (decl.isInterface || !function || function->name != decl.name)
            continue;
        if (found)
            throw DeclError(cls.scope.file, member.line, "class '" + decl.name + "' already has a constructor at " + place(cls.scope.file, found->line));
        for (const MetadataDecl& entry : member.metadata) {
            // Metadata is attached to traits and a constructor has none, so other entries, [API]
            // included, would be lost without notice.
            if (entry.name != "Index" && entry.name != "Arguments")
                throw DeclError(cls.scope.file, member.line, "a constructor has no trait to carry metadata");
        }
        found = &member;
    }
    const bool native = found && found->modifiers.isNative;
    MethodSpec spec = found ? methodSpec(cls.scope, *found, std::get<FunctionDecl>(found->body), native) : MethodSpec{};
    spec.name = decl.name;
    const uint32_t iinit = m_builder.addMethod(spec);
    // A class that declares no constructor still gets one with an empty spec and a body. Native
    // constructors and interfaces have the method alone.
    if (!decl.isInterface && !native)
        m_builder.addBody(iinit);
    if (found)
        pinMethod(iinit, cls.scope.file, found->metadata);
    addSymbol(BlockSymbol::Kind::Method, iinit, joined(cls.symbolParts, {"iinit"}), native, cls.scope.file, found ? found->line : cls.line);
    return iinit;
}

void DeclAssembler::addClosure(const ClassContext& cls, const Definition& member, const FunctionDecl& function)
{
    for (const MetadataDecl& entry : member.metadata) {
        if (entry.name != "Index" && entry.name != "Arguments")
            throw DeclError(cls.scope.file, member.line, "a closure function has no trait to carry metadata");
    }
    // The method is reachable only by its index, since no trait names it; pin and symbol are
    // therefore the ways to refer to it.
    const uint32_t method = m_builder.addMethod(methodSpec(cls.scope, member, function, false));
    m_builder.addBody(method);
    pinMethod(method, cls.scope.file, member.metadata);
    addSymbol(BlockSymbol::Kind::Method, method, joined(cls.symbolParts, {"closure", function.name}), false, cls.scope.file, member.line);
}

void DeclAssembler::checkNewMember(const ClassContext& cls, const Definition& member, std::map<std::string, uint8_t>& seen) const
{
    const auto* function = std::get_if<FunctionDecl>(&member.body);
    const uint8_t bit = function ? functionBit(function->kind) : 1;
    // Both are lowered into the package-internal namespace, so a member without a modifier must
    // clash with an internal one of the same name.
    const Access access = member.modifiers.access == Access::Unspecified ? Access::Internal : member.modifiers.access;
    // Static and instance members go into separate trait lists, so they may share a name. The key
    // also holds the access and the namespace as written, so a private x and a public x can
    // coexist.
    std::string key = member.modifiers.isStatic ? "static " : "";
    key += std::to_string(static_cast<int>(access)) + member.modifiers.ns + "::" + nameOf(member);
    // A new key starts at 0, which means the name is still free. A getter makes it 2 and a
    // matching setter 6; variables count as bit 1 and so clash with anything else under the key.
    uint8_t& kinds = seen[key];
    if (kinds != 0 && !canShareName(kinds, bit))
        throw DeclError(cls.scope.file, member.line, "'" + cls.decl.name + "' already declares '" + nameOf(member) + "'");
    kinds |= bit;
}

void DeclAssembler::lowerMember(const ClassContext& cls, const Definition& member, InstanceInfo& instance, ClassInfo& classInfo)
{
    const std::string memberName = nameOf(member);
    const uint32_t name = m_builder.qname(memberNamespace(cls, member), memberName);
    std::vector<Trait>& traits = member.modifiers.isStatic ? classInfo.traits : instance.traits;
    if (const auto* function = std::get_if<FunctionDecl>(&member.body)) {
        // Native methods are implemented outside the block and interface methods only declare a
        // signature, so neither gets a body.
        const bool withBody = !member.modifiers.isNative && !cls.decl.isInterface;
        traits.push_back(functionTrait(cls.scope, member, *function, name, withBody, memberSymbol(cls, member, memberName)));
        return;
    }
    const auto& var = std::get<VarDecl>(member.body);
    refuseIndex(cls.scope.file, member.metadata);
    traits.push_back(variableTrait(cls.scope, var, name).withMetadata(metadata(member.metadata)));
}

std::vector<std::string> DeclAssembler::memberSymbol(const ClassContext& cls, const Definition& member, const std::string& name) const
{
    // Access is spelled out so that members differing only in it get different symbols. A private
    // static x of a.C gives a, C, static, private, x; public and interface members add no access
    // part, and functionTrait() appends get or set.
    std::vector<std::string> parts = cls.symbolParts;
    if (member.modifiers.isStatic)
        parts.push_back("static");
    if (!cls.decl.isInterface) {
        switch (member.modifiers.access) {
        case Access::Public: break;
        case Access::Private: parts.push_back("private"); break;
        case Access::Protected: parts.push_back("protected"); break;
        case Access::Namespace: parts.push_back(member.modifiers.ns); break;
        default: parts.push_back("internal"); break;
        }
    }
    parts.push_back(name);
    return parts;
}

Trait DeclAssembler::functionTrait(const Scope& scope, const Definition& definition, const FunctionDecl& function, uint32_t name,
    bool withBody, std::vector<std::string> symbolParts)
{
    const bool native = definition.modifiers.isNative;
    // The method has to exist before its pin, trait and symbol, which all take the provisional
    // index returned here. That index changes later only through applyMethodPins().
    const uint32_t method = m_builder.addMethod(methodSpec(scope, definition, function, native));
    if (withBody)
        m_builder.addBody(method);
    pinMethod(method, scope.file, definition.metadata);
    Trait trait;
    switch (function.kind) {
    case FunctionDecl::Kind::Getter:
        trait = Trait::getter(name, method);
        symbolParts.push_back("get");
        break;
    case FunctionDecl::Kind::Setter:
        trait = Trait::setter(name, method);
        symbolParts.push_back("set");
        break;
    default:
        trait = Trait::method(name, method);
        break;
    }
    if (definition.modifiers.isFinal)
        trait.withAttributes(TraitAttr::Final);
    if (definition.modifiers.isOverride)
        trait.withAttributes(TraitAttr::Override);
    trait.withMetadata(metadata(definition.metadata));
    addSymbol(BlockSymbol::Kind::Method, method, std::move(symbolParts), native, scope.file, definition.line);
    return trait;
}

Trait DeclAssembler::variableTrait(const Scope& scope, const VarDecl& var, uint32_t name)
{
    const uint32_t type = typeName(scope, var.type);
    // A variable without an initial value passes an empty ConstantValue.
    const ConstantValue value = constant(scope, var.value);
    return var.isConst ? Trait::constant(name, type, value) : Trait::slot(name, type, value);
}

MethodSpec DeclAssembler::methodSpec(const Scope& scope, const Definition& definition, const FunctionDecl& function, bool native)
{
    MethodSpec spec;
    for (const ParamDecl& param : function.params) {
        Parameter lowered;
        lowered.type = typeName(scope, param.type);
        lowered.name = param.name;
        // constant() turns a missing literal into an empty ConstantValue, so it is called only
        // where a default was written; the parameter otherwise stays without one.
        if (param.defaultValue)
            lowered.defaultValue = constant(scope, param.defaultValue);
        spec.params.push_back(std::move(lowered));
    }
    spec.returnType = typeName(scope, function.returnType);
    spec.name = function.name;
    if (function.hasRest)
        spec.flags |= MethodFlag::NeedRest;
    // Never set together with NeedRest, because takesArguments() throws for a function that also
    // has a rest parameter.
    if (takesArguments(scope.file, definition, function))
        spec.flags |= MethodFlag::NeedArguments;
    if (native)
        spec.flags |= MethodFlag::Native;
    return spec;
}

// A body that reads `arguments` gets every value the caller passed, which
// declared defaults cannot tell apart from omitted ones.
bool DeclAssembler::takesArguments(const std::string& file, const Definition& definition, const FunctionDecl& function)
{
    bool found = false;
    for (const MetadataDecl& entry : definition.metadata) {
        if (entry.name != "Arguments")
            continue;
        if (!entry.items.empty())
            throw DeclError(file, entry.line, "Arguments takes no values");
        if (function.hasRest)
            throw DeclError(file, entry.line, "a function with a rest parameter takes no [Arguments]");
        found = true;
    }
    return found;
}

uint32_t DeclAssembler::memberNamespace(const ClassContext& cls, const Definition& member)
{
    const std::string mark = apiMarker(cls.scope.file, member.metadata);
    // Interface members ignore access modifiers and live in a namespace named after the interface,
    // such as "a.b:IShape".
    if (cls.decl.isInterface)
        return m_builder.ns(NamespaceKind::Namespace, cls.uri + mark);
    switch (member.modifiers.access) {
    case Access::Public:
        return m_builder.ns(NamespaceKind::Package, publicApiMarker(cls.scope.file, member.metadata));
    case Access::Private:
        // The qualified class name keeps the private members of two classes apart even when their
        // names are equal.
        return m_builder.ns(NamespaceKind::Private, cls.uri + mark);
    case Access::Protected:
        return m_builder.ns(NamespaceKind::Protected, cls.uri + mark);
    case Access::Namespace:
        // The URI comes from the namespace's declaration, so two names declared with one URI lead
        // to the same members.
        return m_builder.ns(NamespaceKind::Namespace, resolveNamespace(cls.scope, member.modifiers.ns, member.line).uri + mark);
    default:
        return m_builder.ns(NamespaceKind::PackageInternal, cls.scope.package + mark);
    }
}

std::vector<uint32_t> DeclAssembler::metadata(const std::vector<MetadataDecl>& entries)
{
    std::vector<uint32_t> indices;
    for (const MetadataDecl& entry : entries) {
        // These three are instructions to the assembler, already used for namespaces, indices and
        // flags, so they are not written into the block.
        if (entry.name != "API" && entry.name != "Index" && entry.name != "Arguments")
            indices.push_back(m_builder.addMetadata(entry.name, entry.items));
    }
    return indices;
}

std::string DeclAssembler::apiMarker(const std::string& file, const std::vector<MetadataDecl>& entries) const
{
    std::string mark;
    for (const MetadataDecl& entry : entries) {
        if (entry.name != "API")
            continue;
        // A mark is three bytes long, so a non-empty one proves that an earlier [API] was
        // accepted.
        if (!mark.empty())
            throw DeclError(file, entry.line, "a declaration has one API version");
        // Stays -1 when the entry is malformed, so that one check reports both bad syntax and bad
        // range: "7" is accepted, "67" parses but is too high, and "100" is never parsed.
        int64_t version = -1;
        if (entry.items.size() == 1 && entry.items[0].first.empty()) {
            const std::string& text = entry.items[0].second;
            if (!text.empty() && text.size() <= 2 && text.find_first_not_of("0123456789") == std::string::npos)
                version = std::stoll(text);
        }
        if (version < 0 || version > kLastApiVersion)
            throw DeclError(file, entry.line, "API takes one version number from 0 to " + std::to_string(kLastApiVersion));
        mark = markFor(version);
    }
    return mark;
}

// A library whose public names are versioned marks every one of them, so
// that each is visible from its version on rather than to library code only.
std::string DeclAssembler::publicApiMarker(const std::string& file, const std::vector<MetadataDecl>& entries) const
{
    const std::string mark = apiMarker(file, entries);
    // An explicit [API] wins over the default, even [API(0)], because the test is on the mark and
    // not on the number.
    return mark.empty() && m_defaultApiVersion ? markFor(*m_defaultApiVersion) : mark;
}

uint32_t DeclAssembler::typeName(const Scope& scope, const std::optional<TypeRef>& type)
{
    return type ? typeName(scope, *type) : 0;
}

uint32_t DeclAssembler::typeName(const Scope& scope, const TypeRef& type)
{
    // Index 0 is the any type; a declaration without a type gives the same result through the
    // overload above.
    if (type.any)
        return 0;
    const Resolved resolved = resolveType(scope, type);
    const uint32_t name = m_builder.qname(m_builder.ns(resolved.nsKind, resolved.nsUri), resolved.name);
    if (type.arguments.empty())
        return name;
    if (type.arguments.size() != 1)
        throw DeclError(scope.file, type.line, "'" + type.name + "' takes one type argument");
    // The recursion handles nested arguments: for Vector.<Vector.<int>> the inner type is built
    // first and its index becomes the argument of the outer one.
    return m_builder.typeName(name, typeName(scope, type.arguments[0]));
}

DeclAssembler::Resolved DeclAssembler::resolveType(const Scope& scope, const TypeRef& type) const
{
    auto fromEntry = [](const Entry& entry) { return Resolved{entry.nsKind, entry.nsUri, entry.name, &entry}; };
    const size_t dot = type.name.rfind('.');
    // A dotted name is split at its last dot, so "a.b.C" is C in package a.b. It needs no import.
    if (dot != std::string::npos) {
        const std::string package = type.name.substr(0, dot);
        const std::string name = type.name.substr(dot + 1);
        const Entry* entry = find(package, name, false);
        if (entry && isVisible(*entry, scope))
            return fromEntry(*entry);
        // Not found or not visible here, so the name is kept as written with no entry. Types from
        // outside the assembly are referred to this way, and a misspelt one is not reported.
        return Resolved{NamespaceKind::Package, package, name, nullptr};
    }
    const ImportDecl* imported = nullptr;
    if (const Entry* entry = findVisible(scope, type.name, false, type.line, &imported))
        return fromEntry(*entry);
    // The import names a type the assembly does not supply, so its package is still used for the
    // reference.
    if (imported)
        return Resolved{NamespaceKind::Package, imported->package, type.name, nullptr};
    // Tried only after declared types and imports, so a Vector that is visible in the scope takes
    // precedence.
    if (type.name == "Vector")
        return Resolved{NamespaceKind::Package, "__AS3__.vec", type.name, nullptr};
    return Resolved{NamespaceKind::Package, "", type.name, nullptr};
}

const DeclAssembler::Entry& DeclAssembler::resolveNamespace(const Scope& scope, const std::string& name, int line) const
{
    const ImportDecl* imported = nullptr;
    const Entry* entry = findVisible(scope, name, true, line, &imported);
    // Types may lie outside the assembly, but a namespace may not: its URI goes into the block and
    // is known only from its declaration.
    if (!entry)
        throw DeclError(scope.file, line, "'" + name + "' is not a namespace declared in the assembly");
    return *entry;
}

const DeclAssembler::Entry* DeclAssembler::findVisible(const Scope& scope, const std::string& name, bool wantNamespace, int line,
    const ImportDecl** imported) const
{
    // The scope's own package comes first, so a local definition hides an imported one. It is also
    // the only step where internal and private definitions can match.
    if (const Entry* entry = find(scope.package, name, wantNamespace); entry && isVisible(*entry, scope))
        return entry;
    for (const ImportDecl* import : scope.imports) {
        // The first import of this exact name settles the search. If the package has no public
        // match, the result is null and wildcard imports are not tried; the import is handed back
        // so that resolveType() can use its package.
        if (import->name == name) {
            *imported = import;
            const Entry* entry = find(import->package, name, wantNamespace);
            return entry && entry->isPublic ? entry : nullptr;
        }
    }
    const Entry* found = nullptr;
    for (const ImportDecl* import : scope.imports) {
        // An import without a name covers the whole package. All of these are looked at, because
        // two packages that offer the name are an error and not a matter of order.
        const Entry* entry = import->name.empty() ? find(import->package, name, wantNamespace) : nullptr;
        // Importing one package twice finds the same entry again, which is not ambiguous.
        if (!entry || !entry->isPublic || entry == found)
            continue;
        if (found)
            throw DeclError(scope.file, line, "'" + name + "' is ambiguous: packages '" + found->package + "' and '" + entry->package + "' both define it");
        found = entry;
    }
    if (found)
        return found;
    const Entry* entry = find("", name, wantNamespace);
    return entry && entry->isPublic ? entry : nullptr;
}

const DeclAssembler::Entry* DeclAssembler::find(const std::string& package, const std::string& name, bool wantNamespace) const
{
    auto it = m_entries.find({package, name});
    if (it == m_entries.end())
        return nullptr;
    // Functions and variables match neither search, so using one as a type is treated as an
    // unknown name.
    const Entry::What what = it->second.what;
    const bool isType = what == Entry::What::Class || what == Entry::What::Interface;
    const bool matches = wantNamespace ? what == Entry::What::Namespace : isType;
    return matches ? &it->second : nullptr;
}

bool DeclAssembler::isVisible(const Entry& entry, const Scope& scope)
{
    // Private definitions belong to their script: another script cannot see them even from the
    // same package.
    if (entry.isPrivate)
        return entry.script == scope.script;
    return entry.isPublic || entry.package == scope.package;
}

ConstantValue DeclAssembler::constant(const Scope& scope, const std::optional<Literal>& literal)
{
    if (!literal)
        return {};
    switch (literal->kind) {
    case Literal::Kind::Integer: {
        const int64_t value = literal->integer;
        // The narrowest kind that holds the value is used: 5 becomes an int, 3000000000 a uint,
        // and 4294967296 or -3000000000 a double.
        if (value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max())
            return m_builder.intValue(static_cast<int32_t>(value));
        if (value >= 0 && value <= std::numeric_limits<uint32_t>::max())
            return m_builder.uintValue(static_cast<uint32_t>(value));
        return m_builder.doubleValue(static_cast<double>(value));
    }
    case Literal::Kind::Double:
        return m_builder.doubleValue(literal->number);
    case Literal::Kind::String:
        return m_builder.stringValue(literal->text);
    case Literal::Kind::True:
        return AbcBuilder::trueValue();
    case Literal::Kind::False:
        return AbcBuilder::falseValue();
    case Literal::Kind::Null:
        return AbcBuilder::nullValue();
    case Literal::Kind::Undefined:
        return AbcBuilder::undefinedValue();
    // Leaves the switch, since the reference has to be resolved in the scope; an unknown namespace
    // throws there.
    case Literal::Kind::NamespaceRef:
        break;
    }
    const Entry& ns = resolveNamespace(scope, literal->text, literal->line);
    return m_builder.namespaceValue(m_builder.ns(NamespaceKind::Namespace, ns.uri));
}

uint32_t DeclAssembler::publicName(std::string_view name)
{
    // Bypasses resolveType(), so a class called Object or Namespace in the current scope does not
    // replace the built-in one.
    return m_builder.qname(m_builder.ns(NamespaceKind::Package, ""), name);
}

void DeclAssembler::addSymbol(BlockSymbol::Kind kind, uint32_t index, std::vector<std::string> parts, bool native, const std::string& file, int line)
{
    // For named methods and for declared classes the index may still be provisional; the two pin
    // passes correct it in place. The list keeps the order in which symbols were added.
    m_symbols.push_back(BlockSymbol{kind, index, std::move(parts), native, file, line});
}

}
