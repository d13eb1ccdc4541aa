// The system device enumerator (CLSID_SystemDeviceEnum): monikers of the
// filters and devices of one category.
//
// Filter categories come from the records the filter mapper wrote in the
// registry store, HKEY_CLASSES_ROOT\CLSID\{category}\Instance\<instance>,
// with the values "FriendlyName", "CLSID" (text) and "Merit". The moniker of
// a record binds by creating that CLSID through CoCreateInstance; its
// property bag holds "FriendlyName" and "CLSID" as texts. Display names:
//   compressors   @device:cm:{category}\<instance>  (the instance is the
//                 codec's registry name; an audio compressor whose record has
//                 a "FormatTag" number reads \<tag><instance>, the tag in decimal)
//   other filters @device:sw:{category}\<instance>  (usually the {CLSID})
//   capture       @device:pnp:{category}\<device>   (/dev/videoN, hw:C,D)
// The capture categories list the machine's V4L2 capture devices (name: the
// card name) and ALSA capture devices (name: the device name), after the
// mapper's records. Their monikers bind the installed capture sources
// (CLSID_VideoCaptureSource, CLSID_AudioCaptureSource), which open the device
// their bag's "DevicePath" names; without those filters binding fails as an
// absent class does (REGDB_E_CLASSNOTREG), and a device that cannot be opened
// fails the binding. The devices are looked for under the folder
// LYRA_DEVICE_ROOT names ("/" when unset), so tests can point it at fake
// dev/video* files (first line: the card name; a second line "output" marks a
// device that does not capture) and a fake proc/asound/pcm; a video device's
// "DevicePath" is the file under that folder, the display name keeps
// "/dev/videoN".
//
// The lists are read anew at each CreateClassEnumerator; any thread may call.
#pragma once

#include "platform/dshow/interfaces.h"

// Created through the class table: CoCreateInstance(CLSID_SystemDeviceEnum, …,
// IID_ICreateDevEnum, …).
