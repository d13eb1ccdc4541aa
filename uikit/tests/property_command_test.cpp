/*
 * Drives CPropertyCommand against an in-memory automation object and checks both sides of each
 * call. A setter reaches FakeObject::Invoke as a property put and lands in its value map; a getter
 * brings the stored VARIANT back and converts it to a C++ type. The object also keeps the flags,
 * locales and named argument of the latest call, so those must be examined before the next command
 * overwrites them. Reference counts are checked through the return values of AddRef and Release.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/com/implements.h"
#include "uikit/automation/PropertyCommand.h"

namespace {

// An automation object with named properties and one method "Twice" that
// doubles its integer argument; it records what each call was given.
class FakeObject final : public com::Implements<IDispatch> {
 public:
  std::map<std::u16string, DISPID> ids{{u"Name", 1}, {u"Count", 2}, {u"On", 3},   {u"Level", 4},
                                       {u"When", 5}, {u"Child", 6}, {u"Twice", 7}};
  // Owns its contents: strings and object references in here are the fake's own copies, released
  // by the destructor or when a new value replaces them.
  std::map<DISPID, VARIANT> values;
  WORD lastFlags = 0;
  LCID lastNamesLocale = 0, lastInvokeLocale = 0;
  UINT lastNamedCount = 0;
  DISPID lastNamed = 0;

  ~FakeObject() override {
    for (auto& [id, v] : values) VariantClear(&v);
  }
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (iid != IID_IUnknown && iid != IID_IDispatch) return E_NOINTERFACE;
    *object = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  HRESULT GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  // Answers for one name at a time; a request for several is rejected before the lookup.
  HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID locale, DISPID* out) override {
    lastNamesLocale = locale;
    if (count != 1) return E_INVALIDARG;
    auto it = ids.find(names[0]);
    if (it == ids.end()) return DISP_E_UNKNOWNNAME;
    *out = it->second;
    return S_OK;
  }
  HRESULT Invoke(DISPID id, REFIID, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                 UINT*) override {
    lastFlags = flags;
    lastInvokeLocale = locale;
    lastNamedCount = params->cNamedArgs;
    lastNamed = params->cNamedArgs ? params->rgdispidNamedArgs[0] : 0;
    // The method is handled before the property branches and needs exactly one VT_I4 argument. Its
    // result goes straight into the caller's VARIANT, so 21 comes back as 42.
    if (id == 7) {
      if (params->cArgs != 1 || params->rgvarg[0].vt != VT_I4) return DISP_E_BADPARAMCOUNT;
      result->vt = VT_I4;
      result->lVal = 2 * params->rgvarg[0].lVal;
      return S_OK;
    }
    if (flags == DISPATCH_PROPERTYPUT) {
      VARIANT copy;
      VariantInit(&copy);
      VariantCopy(&copy, &params->rgvarg[0]);
      // The new value is copied before the old one is cleared, so putting a value that refers to
      // the old one stays valid. For a new id the map creates a zeroed VARIANT, which is VT_EMPTY
      // and clears harmlessly. The assignment below then hands the copy's string or reference to
      // the map, so the local must not be cleared.
      VariantClear(&values[id]);
      values[id] = copy;
      return S_OK;
    }
    auto it = values.find(id);
    if (it == values.end()) return DISP_E_MEMBERNOTFOUND;
    return VariantCopy(result, &it->second);
  }
};

class PropertyCommandTest : public ::testing::Test {
 protected:
  // The fixture holds the first reference and gives it back in TearDown; the object deletes itself
  // when the last one goes, so it must not be deleted directly.
  void SetUp() override { object = new FakeObject(); }
  void TearDown() override { object->Release(); }
  FakeObject* object = nullptr;
};

TEST_F(PropertyCommandTest, TypedValuesRoundTripAndOtherTypesGiveFalse) {
  CPropertyCommand command(object);
  EXPECT_EQ(command.setStrProp(u"Name", "abcdef"), S_OK);
  EXPECT_EQ(object->lastFlags, DISPATCH_PROPERTYPUT);
  EXPECT_EQ(object->lastNamedCount, 1u);
  EXPECT_EQ(object->lastNamed, DISPID_PROPERTYPUT);
  EXPECT_EQ(object->lastNamesLocale, static_cast<LCID>(LOCALE_USER_DEFAULT));
  EXPECT_EQ(object->lastInvokeLocale, static_cast<LCID>(LOCALE_SYSTEM_DEFAULT));
  EXPECT_EQ(command.setIntProp(u"Count", 42), S_OK);
  EXPECT_EQ(command.setBoolProp(u"On", true), S_OK);
  EXPECT_EQ(object->values[3].boolVal, VARIANT_TRUE);
  EXPECT_EQ(command.setDoubleProp(u"Level", 0.25), S_OK);
  EXPECT_EQ(command.setDateProp(u"When", 45000.5), S_OK);

  // Four bytes hold three characters and the terminator, so "abcdef" is cut to "abc". The filler
  // shows that the terminator is really written.
  char small[4] = {'x', 'x', 'x', 'x'};
  EXPECT_EQ(command.getStrProp(u"Name", small, sizeof small), S_OK);
  EXPECT_STREQ(small, "abc");
  char whole[32];
  EXPECT_EQ(command.getStrProp(u"Name", whole, sizeof whole), S_OK);
  EXPECT_STREQ(whole, "abcdef");
  EXPECT_EQ(command.getStrProp(u"Name", nullptr, 4), S_FALSE);

  int count = 0;
  EXPECT_EQ(command.getIntProp(u"Count", count), S_OK);
  EXPECT_EQ(count, 42);
  // A value of another type gives S_FALSE and leaves the caller's variable alone. This is a
  // success code, so SUCCEEDED alone would not notice it.
  int untouched = 7;
  EXPECT_EQ(command.getIntProp(u"Name", untouched), S_FALSE);  // a text
  EXPECT_EQ(untouched, 7);
  bool on = false;
  EXPECT_EQ(command.getBoolProp(u"On", on), S_OK);
  EXPECT_TRUE(on);
  double level = 0, when = 0;
  EXPECT_EQ(command.getDoubleProp(u"Level", level), S_OK);
  EXPECT_EQ(level, 0.25);
  EXPECT_EQ(command.getDateProp(u"When", when), S_OK);
  EXPECT_EQ(when, 45000.5);
  EXPECT_EQ(command.getDoubleProp(u"When", level), S_FALSE);  // a date is not a double

  // Unknown members and members without a value are the object's failures.
  EXPECT_EQ(command.getIntProp(u"Nothing", count), DISP_E_UNKNOWNNAME);
  // "Child" has an id but was never given a value, so the name lookup succeeds and the failure
  // comes from Invoke.
  EXPECT_EQ(command.getIntProp(u"Child", count), DISP_E_MEMBERNOTFOUND);

  VARIANT argument, result;
  VariantInit(&argument);
  VariantInit(&result);
  argument.vt = VT_I4;
  argument.lVal = 21;
  EXPECT_EQ(command.invoke(u"Twice", &argument, 1, &result), S_OK);
  EXPECT_EQ(object->lastFlags, DISPATCH_METHOD);
  EXPECT_EQ(result.lVal, 42);
}

TEST_F(PropertyCommandTest, ObjectsPassWithTheirReferences) {
  {
    // The inner scope ends the command's life before the reference count is read below.
    CPropertyCommand command(object);
    FakeObject* child = new FakeObject();
    EXPECT_EQ(command.setDispProp(u"Child", child), S_OK);  // the stored copy holds one reference
    child->Release();
    // A pointer that is neither null nor valid shows that a failed call resets it to null.
    IDispatch* got = reinterpret_cast<IDispatch*>(1);
    EXPECT_EQ(command.getDispProp(u"Count", &got), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(got, nullptr);
    ASSERT_EQ(command.getDispProp(u"Child", &got), S_OK);
    EXPECT_EQ(got, child);
    EXPECT_EQ(got->Release(), 1u);  // the reference the call handed over
    EXPECT_EQ(command.getDispProp(u"Child", nullptr), S_FALSE);
    EXPECT_EQ(command.getDisp(), object);
  }
  // One reference from SetUp plus this one makes 2; a reference kept by the command would make it
  // 3.
  EXPECT_EQ(object->AddRef(), 2u);  // the command gave its reference back
  object->Release();
}

TEST_F(PropertyCommandTest, LongTextsAreCutAtTheBuffer) {
  CPropertyCommand command(object);
  std::string longText(5000, 'a');
  EXPECT_EQ(command.setStrProp(u"Name", longText.c_str()), S_OK);
  // Of the 5000 characters 4095 are stored, and the call still reports S_OK.
  EXPECT_EQ(SysStringLen(object->values[1].bstrVal), 4095u);
  // A null text is stored as an empty one; the "x" in the buffer proves that reading it back
  // overwrites old contents.
  EXPECT_EQ(command.setStrProp(u"Name", nullptr), S_OK);
  char text[8] = "x";
  EXPECT_EQ(command.getStrProp(u"Name", text, sizeof text), S_OK);
  EXPECT_STREQ(text, "");
}

}  // namespace
