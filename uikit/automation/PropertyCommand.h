// Calls an automation object's methods and reads or writes its properties by
// name. Every call looks the member's id up by its name and invokes it at
// once. Results: a failure of the object is passed on (negative); S_FALSE
// when no value of the asked type came back; S_OK otherwise.
//
// The command holds one reference to the object; it is its single owner and
// is not copied.
#pragma once

#include "platform/com/automation.h"

class CPropertyCommand {
 public:
  // The object must not be null.
  explicit CPropertyCommand(IDispatch* dispatch);
  ~CPropertyCommand();
  CPropertyCommand(const CPropertyCommand&) = delete;
  CPropertyCommand& operator=(const CPropertyCommand&) = delete;

  // The object, without a new reference.
  IDispatch* getDisp() const { return mDispatch; }

  HRESULT _invoke(LPCOLESTR name, WORD flags, DISPPARAMS* params, VARIANT* result);
  HRESULT invoke(LPCOLESTR name, VARIANT* arguments, ULONG count, VARIANT* result, WORD flags);
  HRESULT invoke(LPCOLESTR name, VARIANT* arguments, ULONG count, VARIANT* result);
  HRESULT get(LPCOLESTR name, VARIANT* result);
  HRESULT put(LPCOLESTR name, VARIANT* value);

  // The text into a buffer of `size` bytes, always terminated there.
  HRESULT getStrProp(LPCOLESTR name, char* text, unsigned int size);
  HRESULT getIntProp(LPCOLESTR name, int& value);
  HRESULT getBoolProp(LPCOLESTR name, bool& value);
  HRESULT getDoubleProp(LPCOLESTR name, double& value);
  // A date in the automation form (days since 30 December 1899).
  HRESULT getDateProp(LPCOLESTR name, double& value);
  // Hands over the reference the call returned.
  HRESULT getDispProp(LPCOLESTR name, IDispatch** value);

  // Texts of up to 4095 characters; a longer one is cut there.
  HRESULT setStrProp(LPCOLESTR name, const char* text);
  HRESULT setIntProp(LPCOLESTR name, int value);
  HRESULT setBoolProp(LPCOLESTR name, bool value);
  HRESULT setDoubleProp(LPCOLESTR name, double value);
  HRESULT setDateProp(LPCOLESTR name, double value);
  // No reference is added for the call.
  HRESULT setDispProp(LPCOLESTR name, IDispatch* value);

 private:
  IDispatch* mDispatch;
};
