/*
 * Holds the process-wide tables that link component names and C++ types to their fields and
 * handlers, and reads JSON values into fields. Registration fills both maps through `Insert`; a
 * lookup by type first finds the name and then the entry, so the two must agree. Searches for
 * fields and handlers climb the chain of registered bases. Readers report a bad value by throwing
 * `FieldError`, which gains the member's name on its way out through `ReadRecord`.
 */
#include "engine/Registry.h"

#include <cstdio>

#include "engine/SceneLoader.h"

namespace vx {

namespace {
struct Tables {
    std::map<std::string, TypeInfo, std::less<>> byName;
    std::map<std::type_index, std::string> nameByType;
};
// Built on first use, so registrations that run during static initialization of other .cpp files
// find live maps whatever the order.
Tables& T() {
    static Tables tables;
    return tables;
}
}  // namespace

// The type's own fields come before its base's, so a derived field hides a base field of the same
// name. The walk ends at `void` or at a base that was never registered.
const FieldInfo* TypeInfo::FindField(std::string_view field) const {
    for (const TypeInfo* t = this; t; t = t->base == typeid(void) ? nullptr : Registry::Find(t->base)) {
        for (auto& f : t->fields)
            if (f.name == field) return &f;
    }
    return nullptr;
}

const HandlerInfo* TypeInfo::FindHandler(std::string_view handler) const {
    for (const TypeInfo* t = this; t; t = t->base == typeid(void) ? nullptr : Registry::Find(t->base)) {
        for (auto& h : t->handlers)
            if (h.name == handler) return &h;
    }
    return nullptr;
}

// The builder keeps the returned reference while it adds fields. Map nodes do not move, so later
// registrations leave it valid.
TypeInfo& Registry::Insert(TypeInfo info) {
    auto& tables = T();
    if (tables.byName.count(info.name)) {
        std::fprintf(stderr, "component type '%s' registered twice\n", info.name.c_str());
        std::abort();
    }
    tables.nameByType[info.type] = info.name;
    std::string name = info.name;
    return tables.byName.emplace(name, std::move(info)).first->second;
}

const TypeInfo* Registry::Find(std::string_view name) {
    auto& tables = T();
    auto it = tables.byName.find(name);
    return it == tables.byName.end() ? nullptr : &it->second;
}

const TypeInfo* Registry::Find(std::type_index type) {
    auto& tables = T();
    auto it = tables.nameByType.find(type);
    return it == tables.nameByType.end() ? nullptr : Find(it->second);
}

const std::string* Registry::NameOf(std::type_index type) {
    auto& tables = T();
    auto it = tables.nameByType.find(type);
    return it == tables.nameByType.end() ? nullptr : &it->second;
}

// The lookup uses the dynamic type, so a call through `Component&` reaches handlers of the derived
// class. Exceptions from the handler, or from converting `arg`, pass to the caller.
bool Registry::CallHandler(Component& component, std::string_view name, const Json& arg) {
    const TypeInfo* info = Find(std::type_index(typeid(component)));
    if (!info) return false;
    const HandlerInfo* h = info->FindHandler(name);
    if (!h) return false;
    h->call(component, arg);
    return true;
}

bool Registry::IsOfType(const Component& component, std::string_view typeName) {
    for (const TypeInfo* t = Find(std::type_index(typeid(component))); t;
         t = t->base == typeid(void) ? nullptr : Find(t->base)) {
        if (t->name == typeName) return true;
    }
    return false;
}

float ReadNumber(const Json& v, const char* what) {
    if (!v.is_number()) throw FieldError(std::string("expected ") + what);
    return v.get<float>();
}

Color ParseColor(const Json& v) {
    if (v.is_string()) {
        std::string s = v.get<std::string>();
        if (s.size() == 7 || s.size() == 9) {
            if (s[0] == '#') {
                unsigned r = 0, g = 0, b = 0, a = 255;
                // `a` stays 255 in the short form: "#ff8000" gives r = 1, g = 128/255 (about 0.5),
                // b = 0 and a = 1.
                bool ok = s.size() == 7 ? std::sscanf(s.c_str(), "#%02x%02x%02x", &r, &g, &b) == 3
                                        : std::sscanf(s.c_str(), "#%02x%02x%02x%02x", &r, &g, &b, &a) == 4;
                if (ok) return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
            }
        }
        throw FieldError("expected a colour \"#rrggbb\" or \"#rrggbbaa\"");
    }
    if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
        Color c;
        c.r = ReadNumber(v[0], "a colour component");
        c.g = ReadNumber(v[1], "a colour component");
        c.b = ReadNumber(v[2], "a colour component");
        c.a = v.size() == 4 ? ReadNumber(v[3], "a colour component") : 1.0f;
        return c;
    }
    throw FieldError("expected a colour [r, g, b] or [r, g, b, a] in 0..1, or \"#rrggbb\"");
}

// Walks the JSON keys, not the fields, so members that the file leaves out keep their values.
// `record` must be the type that `fields` was built for, as each reader casts it back.
void ReadRecord(void* record, const std::vector<FieldInfo>& fields, const Json& value, LoadContext& ctx) {
    if (!value.is_object()) throw FieldError("expected an object");
    for (auto& [key, v] : value.items()) {
        const FieldInfo* found = nullptr;
        for (auto& f : fields)
            if (f.name == key) found = &f;
        if (!found) throw FieldError("unknown member '" + key + "'");
        try {
            found->read(record, v, ctx);
        } catch (const FieldError& e) {
            throw FieldError("member '" + key + "': " + e.what());
        }
    }
}

// File, object path and field are copied now because `ctx` moves on before the reference is
// resolved. The setters of the Ref codecs hold the field's address, so the field must stay in
// place until then.
void DeferReference(LoadContext& ctx, std::string path,
                    std::function<void(GameObject*, const std::string& typeName)> set) {
    ctx.deferred.push_back({std::move(path), ctx.file, ctx.objectPath, ctx.field, std::move(set)});
}

std::string ContentPath(LoadContext& ctx, const std::string& relative) {
    if (relative.empty()) throw FieldError("empty content path");
    std::filesystem::path p(relative);
    if (p.is_absolute()) throw FieldError("content paths are relative to the content folder");
    // Compares whole path parts: "a/../b" is refused, while "a..b" passes.
    for (auto& part : p)
        if (part == "..") throw FieldError("content paths may not leave the content folder");
    return (ctx.contentRoot / p).string();
}

}  // namespace vx
