#pragma once
// The member table of a C++ class for late binding: each entry names a
// member, gives its DISPID and binds it to a member function of the class,
// whose signature gives the automation types (uint8_t Byte, int16_t Integer,
// int32_t Long, bool Boolean, std::string String, enumerations Long,
// std::shared_ptr<Dispatch> Object). A parameter taken as `T&` is in/out;
// `T` and `const T&` are in. Optional parameters carry their default in the
// table (C++ keeps defaults out of member function pointers), and an in/out
// one that the member only writes is marked `Out` there (C++ has no [out]).
//
//   ClassBinding<Till> till("_Till");
//   till.get("Total", propertyId(1), &Till::Total)
//       .method("Add", methodId(2), &Till::Add, {"Value", Out{"Total"}, {"Times", uint8_t(1)}});
//   auto object = std::make_shared<BoundObject<Till>>(std::make_shared<Till>(), till);
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/automation/Dispatch.h"

namespace platform::automation {

// How a C++ type travels as a variant.
template <class T, class = void>
struct AutoType;

#define TW_AUTOMATION_TYPE(Cpp, Var, fromCall)                     \
  template <>                                                      \
  struct AutoType<Cpp> {                                           \
    static constexpr VarType type = VarType::Var;                  \
    static Cpp from(const Variant& v) { return v.fromCall(); }     \
    static Variant to(const Cpp& value) { return Variant(value); } \
  };
TW_AUTOMATION_TYPE(uint8_t, Byte, toByte)
TW_AUTOMATION_TYPE(int16_t, Integer, toInteger)
TW_AUTOMATION_TYPE(int32_t, Long, toLong)
TW_AUTOMATION_TYPE(bool, Boolean, toBoolean)
TW_AUTOMATION_TYPE(std::string, String, toString)
TW_AUTOMATION_TYPE(std::shared_ptr<Dispatch>, Object, toObject)
#undef TW_AUTOMATION_TYPE

template <class E>
struct AutoType<E, std::enable_if_t<std::is_enum_v<E>>> {
  static constexpr VarType type = VarType::Long;
  static E from(const Variant& v) { return static_cast<E>(v.toLong()); }
  static Variant to(E value) { return Variant(static_cast<int32_t>(value)); }
};

template <class P>
constexpr bool kIsInOut = std::is_lvalue_reference_v<P> && !std::is_const_v<std::remove_reference_t<P>>;

// A by-reference parameter that the member only writes (a type library's
// [out]): `Out{"PaidInValue"}` in the table.
struct Out {
  const char* name;
};

// One parameter's name, and its default when it is optional.
struct Arg {
  Arg(const char* name) : name(name) {}
  Arg(const char* name, Variant defaultValue) : name(name), defaultValue(std::move(defaultValue)) {}
  Arg(Out out) : name(out.name), output(true) {}
  std::string name;
  std::optional<Variant> defaultValue;
  bool output = false;
};

namespace detail {

template <class... P>
std::vector<ParamInfo> paramInfos(const std::vector<Arg>& args) {
  if (args.size() != sizeof...(P)) throw std::logic_error("member table: one name per parameter");
  std::vector<ParamInfo> infos{ParamInfo{{}, AutoType<std::decay_t<P>>::type, kIsInOut<P>, false, {}}...};
  for (size_t i = 0; i < infos.size() && i < args.size(); ++i) {
    if (args[i].output && !infos[i].byRef) throw std::logic_error("member table: an output is taken by reference");
    infos[i].name = args[i].name;
    infos[i].defaultValue = args[i].defaultValue;
    infos[i].output = args[i].output;
  }
  return infos;
}

// Calls `fn` on `object` with the variants in `args` (already of their
// parameters' types) and writes the in/out ones back, also when it throws.
template <class R, class... P, class Obj, class Fn, size_t... K>
Variant callWith(Obj& object, Fn fn, std::vector<Variant>& args, std::index_sequence<K...>) {
  std::tuple<std::decay_t<P>...> values{AutoType<std::decay_t<P>>::from(args[K])...};
  const auto writeBack = [&] {
    ((kIsInOut<P> ? void(args[K] = AutoType<std::decay_t<P>>::to(std::get<K>(values))) : void()), ...);
  };
  try {
    if constexpr (std::is_void_v<R>) {
      (object.*fn)(std::get<K>(values)...);
      writeBack();
      return {};
    } else {
      Variant result = AutoType<std::decay_t<R>>::to((object.*fn)(std::get<K>(values)...));
      writeBack();
      return result;
    }
  } catch (...) {
    writeBack();
    throw;
  }
}

// The virtual-table index a pointer to a virtual member function encodes
// (Itanium C++ ABI; its ARM variant keeps the virtual flag in the adjustment).
template <class Fn>
std::optional<size_t> vtableIndexOf(Fn fn) {
  struct Representation {
    uintptr_t ptr;
    ptrdiff_t adj;
  };
  static_assert(sizeof(Fn) == sizeof(Representation));
  Representation r;
  std::memcpy(&r, &fn, sizeof r);
#if defined(__arm__) || defined(__aarch64__)
  if ((r.adj & 1) == 0) return std::nullopt;
  return r.ptr / sizeof(void*);
#else
  if ((r.ptr & 1) == 0) return std::nullopt;
  return (r.ptr - 1) / sizeof(void*);
#endif
}

template <class R>
constexpr VarType resultType() {
  if constexpr (std::is_void_v<R>)
    return VarType::Empty;
  else
    return AutoType<std::decay_t<R>>::type;
}

}  // namespace detail

template <class I>
class ClassBinding {
 public:
  explicit ClassBinding(std::string interfaceName) { type_.name = std::move(interfaceName); }

  template <class R, class... P>
  ClassBinding& method(std::string name, int32_t dispid, R (I::*fn)(P...), std::vector<Arg> args = {}) {
    return add<R, P...>(std::move(name), dispid, InvokeKind::Method, fn, args);
  }
  template <class R, class... P>
  ClassBinding& method(std::string name, int32_t dispid, R (I::*fn)(P...) const, std::vector<Arg> args = {}) {
    return add<R, P...>(std::move(name), dispid, InvokeKind::Method, fn, args);
  }
  template <class R>
  ClassBinding& get(std::string name, int32_t dispid, R (I::*fn)() const) {
    return add<R>(std::move(name), dispid, InvokeKind::PropertyGet, fn, {});
  }
  template <class R>
  ClassBinding& get(std::string name, int32_t dispid, R (I::*fn)()) {
    return add<R>(std::move(name), dispid, InvokeKind::PropertyGet, fn, {});
  }
  template <class P>
  ClassBinding& put(std::string name, int32_t dispid, void (I::*fn)(P)) {
    return add<void, P>(std::move(name), dispid, InvokeKind::PropertyPut, fn, {"Value"});
  }
  template <class P>
  ClassBinding& putRef(std::string name, int32_t dispid, void (I::*fn)(P)) {
    return add<void, P>(std::move(name), dispid, InvokeKind::PropertyPutRef, fn, {"Value"});
  }

  // An event of the class's event interface, typed by the sink's member.
  template <class Sink, class... P>
  ClassBinding& event(std::string name, int32_t dispid, void (Sink::*)(P...), std::vector<Arg> args = {}) {
    type_.events.push_back({std::move(name), dispid, detail::paramInfos<P...>(args)});
    return *this;
  }

  ClassBinding& enumeration(Enumeration e) {
    type_.enumerations.push_back(std::move(e));
    return *this;
  }

  const TypeInfo& typeInfo() const { return type_; }

  Variant call(const MemberInfo& member, I& object, std::vector<Variant>& args) const {
    return calls_.at(static_cast<size_t>(&member - type_.members.data()))(object, args);
  }

 private:
  template <class R, class... P, class Fn>
  ClassBinding& add(std::string name, int32_t dispid, InvokeKind kind, Fn fn, const std::vector<Arg>& args) {
    type_.members.push_back({std::move(name), dispid, kind, detail::paramInfos<P...>(args), detail::resultType<R>(),
                             detail::vtableIndexOf(fn)});
    calls_.push_back([fn](I& object, std::vector<Variant>& values) {
      return detail::callWith<R, P...>(object, fn, values, std::index_sequence_for<P...>{});
    });
    return *this;
  }

  TypeInfo type_;
  std::vector<std::function<Variant(I&, std::vector<Variant>&)>> calls_;
};

// An object of a bound class, reachable late-bound. The binding must outlive
// it (bindings are built once, as statics of their class's library).
template <class I>
class BoundObject : public Dispatch {
 public:
  BoundObject(std::shared_ptr<I> object, const ClassBinding<I>& binding)
      : object_(std::move(object)), binding_(binding) {}

  const TypeInfo& typeInfo() const override { return binding_.typeInfo(); }
  I& object() const { return *object_; }

 protected:
  Variant invokeMember(const MemberInfo& member, std::vector<Variant>& args) override {
    return binding_.call(member, *object_, args);
  }

 private:
  std::shared_ptr<I> object_;
  const ClassBinding<I>& binding_;
};

}  // namespace platform::automation
