// The class ids of the module's filters, in the order of the factory table.
#pragma once

#include "platform/com/guid.h"

namespace mediafilters {

// Gives each filter class a fixed 128-bit identity, written as text and turned into a CLSID while
// compiling, so no start-up code runs and the values are ready before any static initialiser uses
// them. Being inline, each constant is a single object across all sources that include the header.
// Code that creates a filter and code that provides it must agree on the value, so changing one
// here cuts off anything that still holds the old id.
inline constexpr CLSID CLSID_VideoScaler = com::MakeGuid("1310BEBE-AFE8-48F0-8957-93DBEAF584C1");
inline constexpr CLSID CLSID_ColorConverter = com::MakeGuid("4438426E-2D7A-42AA-9749-72423C0B6A1D");
inline constexpr CLSID CLSID_Rgb24Converter = com::MakeGuid("55AD57DD-6FA5-436A-BE57-B28DA2A77159");
inline constexpr CLSID CLSID_UyvyConverter = com::MakeGuid("E6F1232E-073A-4CD5-B5A9-352DE0764698");
inline constexpr CLSID CLSID_TimeStamp = com::MakeGuid("9F606048-8704-4F81-9CB7-9DCF973D3DA3");
// The text is five groups of 8, 4, 4, 4 and 12 hexadecimal digits joined by hyphens, without
// braces.
inline constexpr CLSID CLSID_SnapShot = com::MakeGuid("3FABE755-F53F-448B-B5A1-0ADF8000BBD4");
inline constexpr CLSID CLSID_QuickTimeDecoder = com::MakeGuid("14574638-37E2-4CDB-88AF-9B4E3C337460");
inline constexpr CLSID CLSID_VideoTestFilter = com::MakeGuid("DD6EA791-770D-45FB-AEEC-FA0EF047DCD9");
inline constexpr CLSID CLSID_AudioTestFilter = com::MakeGuid("D4B920A8-5D4B-47FE-BCE8-037449F56D25");
inline constexpr CLSID CLSID_UntimedRenderer = com::MakeGuid("31D5A96B-93FD-453F-9120-8B776D46D8EA");
// A constexpr variable must have a constant initialiser, so MakeGuid has to remain usable at
// compile time for these lines to build.
inline constexpr CLSID CLSID_LameDllInterface = com::MakeGuid("75EB5D5D-1B45-4171-9AF1-238E6502F2BB");
inline constexpr CLSID CLSID_QtAviExport = com::MakeGuid("5057C7AF-2C89-45D6-9164-A63BF0887A2F");
inline constexpr CLSID CLSID_QtDvExport = com::MakeGuid("BAAE9A94-2A1E-43CD-A2EF-51ADB79F5A2F");
inline constexpr CLSID CLSID_QtAifExport = com::MakeGuid("81CF4B2F-7B31-4617-9F66-3AC7974C18BD");

// The device export module's filters.
inline constexpr CLSID CLSID_Qt3gpExport = com::MakeGuid("EFC92568-DD0A-4A4E-8513-6785EEACFEF2");
// Both groups share one namespace, so a name must be unique across the whole list and not just
// within its group.
inline constexpr CLSID CLSID_QtMp4Export = com::MakeGuid("4082751B-B509-435D-AAC4-D592DA95C6FF");
inline constexpr CLSID CLSID_QtAppleTvExport = com::MakeGuid("5CF3D4A4-3ED9-4FDA-97E1-6C6D9BB46E38");
inline constexpr CLSID CLSID_QtIPhoneExport = com::MakeGuid("91649162-522D-41CC-A497-7FDFD8073CC3");
inline constexpr CLSID CLSID_QtIPodExport = com::MakeGuid("FA86F3E0-7931-4D93-9971-24ABD30E8714");
inline constexpr CLSID CLSID_QtEncoderFilter = com::MakeGuid("01D320CB-FD6F-4893-93CC-720B6F06252C");
inline constexpr CLSID CLSID_QtMovExport = com::MakeGuid("BC6F00DB-F7E1-4EF6-A868-B88948EC7240");
inline constexpr CLSID CLSID_RawFileWriter = com::MakeGuid("27E389B6-F54A-46F2-8798-E656BF80F2EA");
inline constexpr CLSID CLSID_FlacMux = com::MakeGuid("D9F52FEE-4A82-4713-B169-4C3CA27CEBAD");
inline constexpr CLSID CLSID_WavMux = com::MakeGuid("C346556E-3A7D-4BE0-9817-4A2A2DD87EF7");
inline constexpr CLSID CLSID_Mp3Mux = com::MakeGuid("9C3E6FDF-779A-4CAD-AE00-40175CD89F58");
inline constexpr CLSID CLSID_LpcmDecoder = com::MakeGuid("93DE3579-3726-4B18-901A-287014D97E39");
// Values must be unique as well. The compiler accepts two names with the same id, and a lookup by
// id could then not tell the two filters apart.
inline constexpr CLSID CLSID_AudioResampler = com::MakeGuid("CABE88D5-0002-467C-8B4D-A79B0963FF5D");
inline constexpr CLSID CLSID_ChannelDownSampler = com::MakeGuid("B7860F7B-659A-462F-97EA-E689DE7A54FB");
inline constexpr CLSID CLSID_PulseRegulator = com::MakeGuid("F3F1C3E4-9483-4E64-AD87-67FB20CC74A1");
inline constexpr CLSID CLSID_SampleDropper = com::MakeGuid("90648B98-459F-49B5-B7FA-A394815B6120");
inline constexpr CLSID CLSID_VideoPostback = com::MakeGuid("319B5F15-8990-4A8E-8401-BC948604E01C");
inline constexpr CLSID CLSID_TimeShifter = com::MakeGuid("0A8DFDE7-912D-4274-9A19-BF2E3766B1EF");
inline constexpr CLSID CLSID_TimeCleaner = com::MakeGuid("D4467A1F-F16E-49EC-BCE8-67998C15206E");
inline constexpr CLSID CLSID_TimeDropper = com::MakeGuid("6F9B893A-32CE-44B9-9B85-C0E76CBE516E");
inline constexpr CLSID CLSID_TimeSpy = com::MakeGuid("DC56F2B4-33CB-41E4-BC46-E2223E5179AD");
inline constexpr CLSID CLSID_TimeChange = com::MakeGuid("32AE30BE-6562-45AB-9AB6-940B14F96381");
inline constexpr CLSID CLSID_DoubleBuffer = com::MakeGuid("8F22F77C-1106-4B55-B1F3-34E34FA5081D");
// The digit is allowed here because the prefix comes first; an identifier cannot begin with one.
inline constexpr CLSID CLSID_3dMixer = com::MakeGuid("FD20D193-3659-4CEC-96F6-5B38FF0EABF7");
inline constexpr CLSID CLSID_MultiFilesReader = com::MakeGuid("F33699E6-4338-405C-9F94-582540BA1D5B");
inline constexpr CLSID CLSID_BmpEncoder = com::MakeGuid("DC31A885-929E-49C6-B3B9-4FA6CC62CD87");
inline constexpr CLSID CLSID_GifEncoder = com::MakeGuid("EA14C202-E3A7-4801-BCFB-901166704D68");
// Code refers to these constants by name, so moving a line changes no value. A new filter needs a
// freshly generated id, not a neighbour's with a digit altered.
inline constexpr CLSID CLSID_JpgEncoder = com::MakeGuid("50855C02-A8DA-41B4-B5DA-4E9A13DEC302");

}  // namespace mediafilters
