#pragma once
// The registry of component types: their names in scene files, their fields (read from JSON by
// field name), and their handlers (operations that buttons and the headless script call by
// name). Each component registers itself once, in its own .cpp:
//
//     static const bool s_registered = Registry::Type<Coin>("Coin")
//         .Field("m_rotateSpeed", &Coin::m_rotateSpeed)
//         .Handler("Collect", &Coin::Collect)
//         .Done();
//
// Field kinds: bool, integers, floats, text, enums (as integers), Vec2/Vec3/Vec4, Quat (Euler
// degrees [x, y, z]), Color ([r, g, b(, a)] in 0..1 or "#rrggbb(aa)"), std::vector of any kind,
// Ref<GameObject>, Ref<Transform>, Ref<T> of a component (an object path, optionally with
// "#TypeName"), records with a static `Reflect(RecordBuilder<R>&)`, and assets held as
// std::shared_ptr<const A> where A has `static std::shared_ptr<const A> LoadAsset(path, error)`.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Component.h"
#include "engine/MathUtil.h"
#include "engine/Ref.h"

namespace vx {

class LoadContext;
using Json = nlohmann::json;

/// A wrong value in a content file; the loader adds the file, object and field to the message.
class FieldError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct FieldInfo {
    std::string name;
    std::function<void(void* owner, const Json& value, LoadContext& ctx)> read;
};

struct HandlerInfo {
    std::string name;
    /// Calls the handler; `arg` is null for handlers without an argument.
    std::function<void(Component&, const Json& arg)> call;
};

struct TypeInfo {
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> create;
    std::vector<FieldInfo> fields;
    std::vector<HandlerInfo> handlers;
    std::type_index base = typeid(void);  // registered base type whose fields and handlers apply too

    const FieldInfo* FindField(std::string_view field) const;
    const HandlerInfo* FindHandler(std::string_view handler) const;
};

class Registry {
public:
    template <class T>
    class TypeBuilder;

    template <class T>
    static TypeBuilder<T> Type(std::string name);

    static const TypeInfo* Find(std::string_view name);
    static const TypeInfo* Find(std::type_index type);
    /// The registered name of a dynamic type, or null.
    static const std::string* NameOf(std::type_index type);
    /// Calls handler `name` on `component` (its type or a registered base). False if the type
    /// has no such handler.
    static bool CallHandler(Component& component, std::string_view name, const Json& arg = Json());
    /// Whether `component` is of the registered type `typeName` or derives from it.
    static bool IsOfType(const Component& component, std::string_view typeName);

private:
    static TypeInfo& Insert(TypeInfo info);
};

// ---- reading field values ------------------------------------------------------------------

template <class F, class Enable = void>
struct FieldCodec;

template <class R>
class RecordBuilder {
public:
    template <class F>
    RecordBuilder& Field(std::string name, F R::*member) {
        m_fields.push_back({std::move(name), [member](void* owner, const Json& v, LoadContext& ctx) {
                                FieldCodec<F>::Read(static_cast<R*>(owner)->*member, v, ctx);
                            }});
        return *this;
    }
    const std::vector<FieldInfo>& fields() const { return m_fields; }

private:
    std::vector<FieldInfo> m_fields;
};

/// Reads a JSON object into a record's fields; unknown keys are errors.
void ReadRecord(void* record, const std::vector<FieldInfo>& fields, const Json& value, LoadContext& ctx);
/// Resolves a reference path later, when every object of the file exists.
void DeferReference(LoadContext& ctx, std::string path,
                    std::function<void(GameObject*, const std::string& typeName)> set);
/// Loads an asset by content path; throws FieldError on failure.
std::string ContentPath(LoadContext& ctx, const std::string& relative);

template <>
struct FieldCodec<bool> {
    static void Read(bool& out, const Json& v, LoadContext&) {
        if (!v.is_boolean()) throw FieldError("expected true or false");
        out = v.get<bool>();
    }
};

template <class I>
struct FieldCodec<I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>>> {
    static void Read(I& out, const Json& v, LoadContext&) {
        if (!v.is_number_integer()) throw FieldError("expected an integer");
        out = v.get<I>();
    }
};

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static void Read(E& out, const Json& v, LoadContext&) {
        if (!v.is_number_integer()) throw FieldError("expected an integer (enum value)");
        out = static_cast<E>(v.get<int>());
    }
};

template <class Fl>
struct FieldCodec<Fl, std::enable_if_t<std::is_floating_point_v<Fl>>> {
    static void Read(Fl& out, const Json& v, LoadContext&) {
        if (!v.is_number()) throw FieldError("expected a number");
        out = v.get<Fl>();
    }
};

template <>
struct FieldCodec<std::string> {
    static void Read(std::string& out, const Json& v, LoadContext&) {
        if (!v.is_string()) throw FieldError("expected a text");
        out = v.get<std::string>();
    }
};

float ReadNumber(const Json& v, const char* what);

template <int N>
glm::vec<N, float> ReadVector(const Json& v) {
    if (!v.is_array() || v.size() != N)
        throw FieldError("expected an array of " + std::to_string(N) + " numbers");
    glm::vec<N, float> out;
    for (int i = 0; i < N; ++i)
        out[i] = ReadNumber(v[static_cast<size_t>(i)], "a number");
    return out;
}

template <>
struct FieldCodec<Vec2> {
    static void Read(Vec2& out, const Json& v, LoadContext&) { out = ReadVector<2>(v); }
};
template <>
struct FieldCodec<Vec3> {
    static void Read(Vec3& out, const Json& v, LoadContext&) { out = ReadVector<3>(v); }
};
template <>
struct FieldCodec<Vec4> {
    static void Read(Vec4& out, const Json& v, LoadContext&) { out = ReadVector<4>(v); }
};
template <>
struct FieldCodec<Quat> {
    static void Read(Quat& out, const Json& v, LoadContext&) { out = math::FromEuler(ReadVector<3>(v)); }
};

Color ParseColor(const Json& v);
template <>
struct FieldCodec<Color> {
    static void Read(Color& out, const Json& v, LoadContext&) { out = ParseColor(v); }
};

template <class X>
struct FieldCodec<std::vector<X>> {
    static void Read(std::vector<X>& out, const Json& v, LoadContext& ctx) {
        if (!v.is_array()) throw FieldError("expected an array");
        out.clear();
        out.resize(v.size());
        for (size_t i = 0; i < v.size(); ++i) {
            try {
                FieldCodec<X>::Read(out[i], v[i], ctx);
            } catch (const FieldError& e) {
                throw FieldError("item " + std::to_string(i) + ": " + e.what());
            }
        }
    }
};

template <>
struct FieldCodec<Ref<GameObject>> {
    static void Read(Ref<GameObject>& out, const Json& v, LoadContext& ctx) {
        out.Reset();
        if (v.is_null()) return;
        if (!v.is_string()) throw FieldError("expected an object path or null");
        DeferReference(ctx, v.get<std::string>(), [&out](GameObject* go, const std::string& type) {
            if (!type.empty()) throw FieldError("a game object reference takes no '#" + type + "'");
            out = go;
        });
    }
};

template <>
struct FieldCodec<Ref<Transform>> {
    static void Read(Ref<Transform>& out, const Json& v, LoadContext& ctx) {
        out.Reset();
        if (v.is_null()) return;
        if (!v.is_string()) throw FieldError("expected an object path or null");
        DeferReference(ctx, v.get<std::string>(),
                       [&out](GameObject* go, const std::string&) { out = &go->transform(); });
    }
};

template <class C>
struct FieldCodec<Ref<C>, std::enable_if_t<std::is_base_of_v<Component, C>>> {
    static void Read(Ref<C>& out, const Json& v, LoadContext& ctx) {
        out.Reset();
        if (v.is_null()) return;
        if (!v.is_string()) throw FieldError("expected a component path (\"Object/Path#Type\") or null");
        std::string path = v.get<std::string>();
        DeferReference(ctx, path, [&out, path](GameObject* go, const std::string& type) {
            for (C* c : go->GetComponents<C>()) {
                if (type.empty() || Registry::IsOfType(*c, type)) {
                    out = c;
                    return;
                }
            }
            throw FieldError("'" + path + "' has no component of the expected type");
        });
    }
};

template <class R>
concept Reflectable = requires(RecordBuilder<R>& b) {
    R::Reflect(b);
};

template <Reflectable R>
struct FieldCodec<R> {
    static void Read(R& out, const Json& v, LoadContext& ctx) {
        static const std::vector<FieldInfo> fields = [] {
            RecordBuilder<R> b;
            R::Reflect(b);
            return b.fields();
        }();
        ReadRecord(&out, fields, v, ctx);
    }
};

template <class A>
concept LoadableAsset = requires(const std::string& path, std::string* error) {
    { A::LoadAsset(path, error) } -> std::convertible_to<std::shared_ptr<const A>>;
};

template <LoadableAsset A>
struct FieldCodec<std::shared_ptr<const A>> {
    static void Read(std::shared_ptr<const A>& out, const Json& v, LoadContext& ctx) {
        out.reset();
        if (v.is_null()) return;
        if (!v.is_string()) throw FieldError("expected a content path or null");
        std::string error;
        out = A::LoadAsset(ContentPath(ctx, v.get<std::string>()), &error);
        if (!out) throw FieldError("cannot load '" + v.get<std::string>() + "': " + error);
    }
};

// ---- the type builder ----------------------------------------------------------------------

template <class T>
class Registry::TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : m_info(&info) {}

    template <class F>
    TypeBuilder& Field(std::string name, F T::*member) {
        m_info->fields.push_back({std::move(name), [member](void* owner, const Json& v, LoadContext& ctx) {
                                      FieldCodec<F>::Read(
                                          static_cast<T*>(static_cast<Component*>(owner))->*member, v, ctx);
                                  }});
        return *this;
    }

    TypeBuilder& Handler(std::string name, void (T::*fn)()) {
        m_info->handlers.push_back(
            {std::move(name), [fn](Component& c, const Json&) { (static_cast<T&>(c).*fn)(); }});
        return *this;
    }

    template <class A>
    TypeBuilder& Handler(std::string name, void (T::*fn)(A)) {
        using Arg = std::remove_cvref_t<A>;
        m_info->handlers.push_back({std::move(name), [fn](Component& c, const Json& arg) {
                                        Arg value{};
                                        if (!arg.is_null()) value = arg.get<Arg>();
                                        (static_cast<T&>(c).*fn)(value);
                                    }});
        return *this;
    }

    /// Fields and handlers of a registered base class apply to this type too.
    template <class B>
    TypeBuilder& Base() {
        static_assert(std::is_base_of_v<B, T>);
        m_info->base = typeid(B);
        return *this;
    }

    bool Done() const { return true; }

private:
    TypeInfo* m_info;
};

template <class T>
Registry::TypeBuilder<T> Registry::Type(std::string name) {
    static_assert(std::is_base_of_v<Component, T>);
    TypeInfo info;
    info.name = std::move(name);
    info.type = typeid(T);
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
        info.create = [] { return std::unique_ptr<Component>(new T()); };
    }
    return TypeBuilder<T>(Insert(std::move(info)));
}

}  // namespace vx
