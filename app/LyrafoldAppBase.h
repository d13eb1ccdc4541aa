// The base of the sync program's application object.
#pragma once

#include "graphengine/control/DirectShowApp.h"

using CLyrafoldAppBase = COmbrelleDirectShowApp2;
