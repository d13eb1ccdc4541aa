/*
 * Gives the load and capability switches their starting values: each is on except sCapturing, so
 * code that reads them before anyone sets them sees everything wanted.
 */
#include "graphengine/catalog/EngineSwitches.h"

bool CEngineSwitches::sNeedsVideo = true;
bool CEngineSwitches::sNeedsAudio = true;
bool CEngineSwitches::sNeedsVideoCapture = true;
bool CEngineSwitches::sNeedsAudioCapture = true;
bool CEngineSwitches::sLoadAvi = true;
bool CEngineSwitches::sLoadQt = true;
bool CEngineSwitches::sLoadWm = true;
bool CEngineSwitches::sLoadRm = true;
bool CEngineSwitches::sLoadff = true;
bool CEngineSwitches::sLoadLame = true;
bool CEngineSwitches::sCapturing = false;
