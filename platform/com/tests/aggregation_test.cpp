// Aggregation through the class table: an inner object created with an outer
// one forwards IUnknown on its interfaces to the outer object, and only the
// outer's reference on the inner's non-delegating IUnknown keeps it alive.
#include <gtest/gtest.h>

#include <atomic>

#include "platform/com/com.h"
#include "platform/win32/testing/TempHome.h"

namespace {

constexpr CLSID CLSID_Inner = com::MakeGuid("0B1D9E70-3C55-4E62-A1F0-6D2C8A4B9E01");
constexpr CLSID CLSID_Loner = com::MakeGuid("0B1D9E70-3C55-4E62-A1F0-6D2C8A4B9E02");
constexpr IID IID_IOuterOnly = com::MakeGuid("0B1D9E70-3C55-4E62-A1F0-6D2C8A4B9E03");

std::atomic<int> gInnerAlive{0};

// The inner object: its IPersist forwards IUnknown to the controlling unknown
// (the outer object, or its own non-delegating unknown when alone).
class Inner final : public IPersist {
 public:
  explicit Inner(IUnknown* outer) : owner_(outer ? outer : &nonDelegating_), nonDelegating_(this) { ++gInnerAlive; }
  IUnknown* NonDelegating() { return &nonDelegating_; }

  HRESULT QueryInterface(REFIID iid, void** object) override { return owner_->QueryInterface(iid, object); }
  ULONG AddRef() override { return owner_->AddRef(); }
  ULONG Release() override { return owner_->Release(); }
  HRESULT GetClassID(CLSID* clsid) override {
    *clsid = CLSID_Inner;
    return S_OK;
  }

  static IUnknown* Create(IUnknown* outer, HRESULT* result) {
    *result = S_OK;
    return (new Inner(outer))->NonDelegating();
  }

 private:
  ~Inner() { --gInnerAlive; }

  class NonDelegatingUnknown final : public IUnknown {
   public:
    explicit NonDelegatingUnknown(Inner* self) : self_(self) {}
    Inner* self() { return self_; }
    HRESULT QueryInterface(REFIID iid, void** object) override {
      if (!object) return E_POINTER;
      if (iid == IID_IUnknown) return com::GetInterface<IUnknown>(this, object);
      if (iid == IID_IPersist) return com::GetInterface<IPersist>(self(), object);
      *object = nullptr;
      return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override {
      ULONG left = --refs;
      if (left == 0) delete self();
      return left;
    }
    Inner* self_;
    std::atomic<ULONG> refs{1};
  };

  IUnknown* owner_;
  NonDelegatingUnknown nonDelegating_;
};

// The outer object: answers IUnknown and an interface of its own, and hands
// out IPersist from the aggregated inner object.
class Outer final : public IUnknown {
 public:
  Outer() {
    EXPECT_EQ(CoCreateInstance(CLSID_Inner, this, CLSCTX_INPROC_SERVER, IID_IUnknown, inner_.ReceiveVoid()), S_OK);
  }
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IOuterOnly) return com::GetInterface<IUnknown>(this, object);
    if (iid == IID_IPersist && inner_) return inner_->QueryInterface(iid, object);
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override {
    ULONG left = --refs;
    if (left == 0) delete this;
    return left;
  }
  std::atomic<ULONG> refs{1};

 private:
  ~Outer() = default;
  com::Ptr<IUnknown> inner_;
};

class Aggregation : public ::testing::Test {
 protected:
  void SetUp() override {
    com::RegisterClass(CLSID_Inner, &Inner::Create, "inner");
    com::RegisterClass(CLSID_Loner, [](IUnknown* outer, HRESULT* result) -> IUnknown* {
      *result = outer ? CLASS_E_NOAGGREGATION : S_OK;
      return outer ? nullptr : (new Inner(nullptr))->NonDelegating();
    });
  }
  void TearDown() override {
    com::UnregisterClass(CLSID_Inner);
    com::UnregisterClass(CLSID_Loner);
    EXPECT_EQ(gInnerAlive, 0);
  }
  win32::testing::TempHome home_;  // an empty class store
};

TEST_F(Aggregation, InnerInterfacesForwardToTheOuterObject) {
  auto* outer = new Outer;
  ASSERT_EQ(gInnerAlive, 1);
  EXPECT_EQ(outer->refs, 1u);  // aggregating adds no reference to the outer object

  IPersist* persist = nullptr;
  ASSERT_EQ(outer->QueryInterface(IID_IPersist, reinterpret_cast<void**>(&persist)), S_OK);
  EXPECT_EQ(outer->refs, 2u);  // the inner's AddRef went to the outer object
  CLSID clsid{};
  EXPECT_EQ(persist->GetClassID(&clsid), S_OK);
  EXPECT_EQ(clsid, CLSID_Inner);

  // Every query on the inner interface is the outer object's.
  IUnknown* unknown = nullptr;
  ASSERT_EQ(persist->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
  EXPECT_EQ(unknown, static_cast<IUnknown*>(outer));
  IUnknown* own = nullptr;
  ASSERT_EQ(persist->QueryInterface(IID_IOuterOnly, reinterpret_cast<void**>(&own)), S_OK);
  EXPECT_EQ(own, static_cast<IUnknown*>(outer));
  EXPECT_EQ(outer->refs, 4u);
  EXPECT_EQ(persist->AddRef(), 5u);
  EXPECT_EQ(persist->Release(), 4u);
  unknown->Release();
  own->Release();

  // With every inner reference gone the inner object still lives: the outer's
  // hold on its non-delegating unknown keeps it.
  EXPECT_EQ(persist->Release(), 1u);
  EXPECT_EQ(gInnerAlive, 1);
  EXPECT_EQ(outer->Release(), 0u);
  EXPECT_EQ(gInnerAlive, 0);
}

TEST_F(Aggregation, CreationRules) {
  auto* outer = new Outer;
  // With an outer object only IUnknown may be asked for.
  void* object = reinterpret_cast<void*>(1);
  EXPECT_EQ(CoCreateInstance(CLSID_Inner, outer, CLSCTX_INPROC_SERVER, IID_IPersist, &object), E_INVALIDARG);
  EXPECT_EQ(object, nullptr);
  // A class that cannot be aggregated says so.
  EXPECT_EQ(CoCreateInstance(CLSID_Loner, outer, CLSCTX_INPROC_SERVER, IID_IUnknown, &object), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(gInnerAlive, 1);
  outer->Release();

  // Alone, the inner object's interfaces count on its own unknown.
  com::Ptr<IPersist> alone;
  ASSERT_EQ(CoCreateInstance(CLSID_Loner, nullptr, CLSCTX_INPROC_SERVER, IID_IPersist, alone.ReceiveVoid()), S_OK);
  com::Ptr<IUnknown> unknown;
  ASSERT_EQ(unknown.QueryFrom(alone.get(), IID_IUnknown), S_OK);
  EXPECT_NE(static_cast<void*>(unknown.get()), static_cast<void*>(alone.get()));
  EXPECT_EQ(gInnerAlive, 1);
}

TEST_F(Aggregation, ClassObjectsOfLinkedInClasses) {
  com::Ptr<IClassFactory> factory;
  ASSERT_EQ(CoGetClassObject(CLSID_Loner, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, factory.ReceiveVoid()),
            S_OK);
  com::Ptr<IPersist> persist;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IPersist, persist.ReceiveVoid()), S_OK);
  auto* outer = new Outer;
  void* object = nullptr;
  EXPECT_EQ(factory->CreateInstance(outer, IID_IPersist, &object), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(object, nullptr);
  outer->Release();

  constexpr CLSID unknownClass = com::MakeGuid("0B1D9E70-3C55-4E62-A1F0-6D2C8A4B9E7F");
  EXPECT_EQ(CoGetClassObject(unknownClass, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, &object),
            REGDB_E_CLASSNOTREG);
  EXPECT_EQ(CoCreateInstance(unknownClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(CoGetClassObject(CLSID_Loner, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, nullptr), E_POINTER);
}

}  // namespace
