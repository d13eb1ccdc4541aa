// The in-memory property bag, the object moniker and the moniker enumerator.
#include <gtest/gtest.h>

#include "platform/com/com.h"
#include "platform/com/propertybag.h"

namespace {

using com::Ptr;

TEST(PropertyBag, ReadsBackWhatWasWrittenAndRefusesAnotherType) {
  Ptr<IPropertyBag> bag;
  // Attach takes over the reference that Create hands out; assigning the raw pointer would add a
  // second one that nothing here releases.
  bag.Attach(com::CPropertyBag::Create());
  static_cast<com::CPropertyBag*>(bag.get())->WriteText("FriendlyName", "Camera");
  static_cast<com::CPropertyBag*>(bag.get())->WriteNumber("Merit", 0x200000);
  VARIANT v;
  VariantInit(&v);
  EXPECT_EQ(bag->Read(u"FriendlyName", &v, nullptr), S_OK) << "VT_EMPTY asks for the stored type";
  EXPECT_EQ(v.vt, VT_BSTR);
  EXPECT_EQ(com::Narrow(v.bstrVal), "Camera");
  // Frees the string and sets the type back to VT_EMPTY, so v can carry the next request.
  VariantClear(&v);
  v.vt = VT_UI4;
  EXPECT_EQ(bag->Read(u"Merit", &v, nullptr), S_OK) << "one width of number for another";
  EXPECT_EQ(v.ulVal, 0x200000u);
  // The union still holds the number 0x200000, so the pointer is nulled before the type calls it a
  // string.
  v.vt = VT_BSTR;
  v.bstrVal = nullptr;
  EXPECT_EQ(bag->Read(u"Merit", &v, nullptr), E_FAIL) << "a number is not made a text";
  v.vt = VT_I4;
  EXPECT_EQ(bag->Read(u"FriendlyName", &v, nullptr), E_FAIL);
  EXPECT_EQ(bag->Read(u"Missing", &v, nullptr), E_INVALIDARG);
  EXPECT_EQ(bag->Read(u"friendlyname", &v, nullptr), E_INVALIDARG) << "names compare exactly";

  // A written variant is copied: the caller keeps and frees its own.
  VARIANT text;
  VariantInit(&text);
  text.vt = VT_BSTR;
  text.bstrVal = com::AllocString("Other");
  EXPECT_EQ(bag->Write(u"FriendlyName", &text), S_OK);
  VariantClear(&text);
  // v holds no string at this point, so it can be overwritten without a clear. The leftover VT_I4
  // has to go, because a text is refused for it.
  VariantInit(&v);
  EXPECT_EQ(bag->Read(u"FriendlyName", &v, nullptr), S_OK);
  EXPECT_EQ(com::Narrow(v.bstrVal), "Other");
  VariantClear(&v);
}

TEST(ObjectMoniker, NamesBindsAndEnumerates) {
  Ptr<com::CPropertyBag> bag;
  bag.Attach(com::CPropertyBag::Create());
  bag->WriteText("FriendlyName", "Camera");
  Ptr<IMoniker> device, other;
  device.Attach(com::CObjectMoniker::Create("@device:pnp:{X}\\/dev/video0", GUID_NULL, bag.get()));
  other.Attach(com::CObjectMoniker::Create("@device:sw:{X}\\other", GUID_NULL, nullptr));

  LPOLESTR name = nullptr;
  ASSERT_EQ(device->GetDisplayName(nullptr, nullptr, &name), S_OK);
  EXPECT_EQ(com::Narrow(name), "@device:pnp:{X}\\/dev/video0");
  CoTaskMemFree(name);
  Ptr<IUnknown> object;
  EXPECT_EQ(device->BindToObject(nullptr, nullptr, IID_IUnknown, object.ReceiveVoid()), REGDB_E_CLASSNOTREG)
      << "a moniker without a class binds to nothing";
  Ptr<IPropertyBag> storage;
  EXPECT_EQ(device->BindToStorage(nullptr, nullptr, IID_IPropertyBag, storage.ReceiveVoid()), S_OK);
  // The pointers are compared, not the contents: binding to storage hands out the very bag given
  // to Create.
  EXPECT_EQ(storage.get(), static_cast<IPropertyBag*>(bag.get()));
  EXPECT_EQ(other->BindToStorage(nullptr, nullptr, IID_IPropertyBag, storage.ReceiveVoid()), E_NOINTERFACE);

  Ptr<IEnumMoniker> e;
  e.Attach(com::CEnumMoniker::Create({device.get(), other.get()}));
  IMoniker* got[3] = {};
  ULONG n = 0;
  // Three are asked for and two exist, so the call fills two slots and reports S_FALSE.
  EXPECT_EQ(e->Next(3, got, &n), S_FALSE);
  ASSERT_EQ(n, 2u);
  EXPECT_EQ(got[0], device.get());
  // The array holds raw pointers, so the references added by Next are released by hand.
  for (ULONG i = 0; i < n; ++i) got[i]->Release();
  EXPECT_EQ(e->Reset(), S_OK);
  EXPECT_EQ(e->Skip(1), S_OK);
  Ptr<IEnumMoniker> copy;
  // The original stands at position 1 after the reset and the skip, and the clone has to start
  // there too.
  ASSERT_EQ(e->Clone(copy.Receive()), S_OK);
  Ptr<IMoniker> second;
  EXPECT_EQ(copy->Next(1, second.Receive(), nullptr), S_OK);
  EXPECT_EQ(second.get(), other.get()) << "the copy goes on where the original was";
  EXPECT_EQ(copy->Next(1, second.Receive(), nullptr), S_FALSE);
  // One moniker is left after position 1, so skipping five runs past the end.
  EXPECT_EQ(e->Skip(5), S_FALSE);
}

}  // namespace
