// COM object template: reference count, static interface table,
// FinalConstruct/FinalRelease, aggregation, module lock.
//
// A class derives from ComObjectRoot and its interfaces and lists them:
//
//   class Widget : public ComObjectRoot, public ISupportErrorInfo, public IWidget {
//    public:
//     using Interfaces = InterfaceList<ISupportErrorInfo, IWidget,
//                                      Via<IWidgetBase, IWidget>>;
//     ...members of the interfaces except QueryInterface/AddRef/Release...
//   };
//
// An entry is an interface (answered with that base), Via<I, Path> (the IID
// of I answered with the I inside Path, for an interface reached through a
// derived one) or a nested InterfaceList (a base class's list). QueryInterface
// for IUnknown answers the first entry, which is the object's identity.
// The concrete objects are ComObject<T> (plain) and ComAggObject<T>
// (aggregated: an inner non-delegating unknown; every interface delegates
// to the outer unknown). Create them with CreateComInstance<T> or
// CreateComObject<T>.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <new>
#include <utility>

#include "platform/com_module.h"
#include "platform/com_ptr.h"
#include "platform/single_threaded.h"
#include "platform/unknown.h"

struct InterfaceEntry {
  IID iid{};
  // Returns the interface inside the object `self` as IUnknown and stores
  // the interface pointer itself in *out.
  IUnknown* (*cast)(void* self, void** out) = nullptr;
};

template <class I, class Path = I>
struct Via {};
template <class... Entries>
struct InterfaceList {};

namespace com_detail {

template <class T, class E>
struct EntryOf {
  static constexpr std::size_t count = 1;
  static constexpr void Fill(InterfaceEntry*& out) {
    *out++ = InterfaceEntry{IidOf<E>, [](void* self, void** ppv) -> IUnknown* {
                              E* itf = static_cast<E*>(static_cast<T*>(self));
                              *ppv = itf;
                              return itf;
                            }};
  }
};

template <class T, class I, class Path>
struct EntryOf<T, Via<I, Path>> {
  static constexpr std::size_t count = 1;
  static constexpr void Fill(InterfaceEntry*& out) {
    *out++ = InterfaceEntry{IidOf<I>, [](void* self, void** ppv) -> IUnknown* {
                              I* itf = static_cast<Path*>(static_cast<T*>(self));
                              *ppv = itf;
                              return itf;
                            }};
  }
};

template <class T, class... E>
struct EntryOf<T, InterfaceList<E...>> {
  static constexpr std::size_t count = (std::size_t{0} + ... + EntryOf<T, E>::count);
  static constexpr void Fill(InterfaceEntry*& out) { (EntryOf<T, E>::Fill(out), ...); }
};

template <class T>
struct InterfaceTable {
  using Top = EntryOf<T, typename T::Interfaces>;
  static_assert(Top::count > 0, "a COM class lists at least one interface");
  static constexpr std::array<InterfaceEntry, Top::count> entries = [] {
    std::array<InterfaceEntry, Top::count> a{};
    InterfaceEntry* p = a.data();
    Top::Fill(p);
    return a;
  }();
};

// Looks iid up in the table; IUnknown answers the first entry.
HRESULT QueryTable(void* self, const InterfaceEntry* entries, std::size_t count, REFIID iid, void** ppv);

}  // namespace com_detail

class ComObjectRoot {
 public:
  // Class policies; a class hides them with its own constants.
  static constexpr bool kAggregatable = true;  // may be created inside an outer object
  static constexpr bool kLocksModule = true;   // living objects hold the module lock

  HRESULT FinalConstruct() { return S_OK; }
  void FinalRelease() {}

  // The unknown that the object's interfaces delegate to (the outer one
  // when aggregated).
  IUnknown* GetControllingUnknown() const { return controlling_; }
  // This object's own identity (the inner unknown when aggregated).
  IUnknown* GetUnknown() const { return identity_; }

  ComObjectRoot(const ComObjectRoot&) = delete;
  ComObjectRoot& operator=(const ComObjectRoot&) = delete;

 protected:
  ComObjectRoot() = default;
  virtual ~ComObjectRoot() = default;

  ULONG InternalAddRef() { return single_threaded::FetchAdd<ULONG>(ref_, 1, std::memory_order_relaxed) + 1; }
  ULONG InternalRelease() {
    return single_threaded::FetchAdd<ULONG>(ref_, static_cast<ULONG>(-1), std::memory_order_acq_rel) - 1;
  }
  // Keeps a second drop to zero (an AddRef/Release pair inside
  // FinalRelease) from destroying the object twice.
  void MarkDestroying() { ref_.store(kDestroying, std::memory_order_relaxed); }

 private:
  template <class>
  friend class ComObject;
  template <class>
  friend class ComAggObject;
  static constexpr ULONG kDestroying = 1u << 30;
  std::atomic<ULONG> ref_{0};
  IUnknown* controlling_ = nullptr;
  IUnknown* identity_ = nullptr;
};

template <class T>
class ComObject final : public T {
 public:
  template <class... Args>
  explicit ComObject(Args&&... args) : T(std::forward<Args>(args)...) {
    if constexpr (T::kLocksModule) ModuleLock();
    void* ignored;
    this->identity_ = Table()[0].cast(static_cast<T*>(this), &ignored);
    this->controlling_ = this->identity_;
  }
  ~ComObject() override {
    this->MarkDestroying();
    this->FinalRelease();
    if constexpr (T::kLocksModule) ModuleUnlock();
  }

  HRESULT QueryInterface(REFIID iid, void** ppv) override {
    return com_detail::QueryTable(static_cast<T*>(this), Table().data(), Table().size(), iid, ppv);
  }
  ULONG AddRef() override { return this->InternalAddRef(); }
  ULONG Release() override {
    const ULONG n = this->InternalRelease();
    if (n == 0) delete this;
    return n;
  }

 private:
  static constexpr const auto& Table() { return com_detail::InterfaceTable<T>::entries; }
};

template <class T>
class ComAggObject final : public T {
 public:
  template <class... Args>
  explicit ComAggObject(IUnknown* outer, Args&&... args) : T(std::forward<Args>(args)...), inner_(this) {
    if constexpr (T::kLocksModule) ModuleLock();
    this->identity_ = &inner_;
    this->controlling_ = outer;
  }
  ~ComAggObject() override {
    this->MarkDestroying();
    this->FinalRelease();
    if constexpr (T::kLocksModule) ModuleUnlock();
  }

  // Every interface delegates to the outer object.
  HRESULT QueryInterface(REFIID iid, void** ppv) override { return this->controlling_->QueryInterface(iid, ppv); }
  ULONG AddRef() override { return this->controlling_->AddRef(); }
  ULONG Release() override { return this->controlling_->Release(); }

  IUnknown* Inner() { return &inner_; }

 private:
  // The non-delegating unknown the outer object holds.
  class InnerUnknown final : public IUnknown {
   public:
    explicit InnerUnknown(ComAggObject* owner) : owner_(owner) {}
    HRESULT QueryInterface(REFIID iid, void** ppv) override {
      if (ppv && iid == IID_IUnknown) {
        *ppv = this;
        AddRef();
        return S_OK;
      }
      const auto& table = com_detail::InterfaceTable<T>::entries;
      return com_detail::QueryTable(static_cast<T*>(owner_), table.data(), table.size(), iid, ppv);
    }
    ULONG AddRef() override { return owner_->InternalAddRef(); }
    ULONG Release() override {
      const ULONG n = owner_->InternalRelease();
      if (n == 0) delete owner_;
      return n;
    }

   private:
    ComAggObject* owner_;
  };
  InnerUnknown inner_;
};

// Creates a T for a client: plain, or aggregated in `outer` (then only
// IUnknown may be asked for, else CLASS_E_NOAGGREGATION). FinalConstruct
// runs under a guard reference; on any failure the object is destroyed
// (FinalRelease runs) and *ppv stays null.
template <class T>
HRESULT CreateComInstance(IUnknown* outer, REFIID iid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  IUnknown* guard;  // the object's own unknown, holding the guard reference
  T* object;
  if (outer) {
    if (!T::kAggregatable || iid != IID_IUnknown) return CLASS_E_NOAGGREGATION;
    auto* agg = new (std::nothrow) ComAggObject<T>(outer);
    if (!agg) return E_OUTOFMEMORY;
    guard = agg->Inner();
    object = agg;
  } else {
    auto* plain = new (std::nothrow) ComObject<T>();
    if (!plain) return E_OUTOFMEMORY;
    guard = plain->GetUnknown();
    object = plain;
  }
  guard->AddRef();
  HRESULT hr = object->FinalConstruct();
  if (SUCCEEDED(hr)) hr = guard->QueryInterface(iid, ppv);
  guard->Release();
  return FAILED(hr) ? hr : S_OK;
}

// Creates a plain T for the library's own use (constructor arguments
// forwarded), holding one reference in *out.
template <class T, class... Args>
HRESULT CreateComObject(ComPtr<ComObject<T>>* out, Args&&... args) {
  if (!out) return E_POINTER;
  out->Reset();
  auto* object = new (std::nothrow) ComObject<T>(std::forward<Args>(args)...);
  if (!object) return E_OUTOFMEMORY;
  ComPtr<ComObject<T>> hold(object);
  const HRESULT hr = object->FinalConstruct();
  if (FAILED(hr)) return hr;
  *out = std::move(hold);
  return S_OK;
}
