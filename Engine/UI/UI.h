#pragma once
// The whole UI toolkit model in one include.
#include "Engine/UI/Color.h"
#include "Engine/UI/Controller.h"
#include "Engine/UI/Events.h"
#include "Engine/UI/Package.h"
#include "Engine/UI/Root.h"
#include "Engine/UI/TextMarkup.h"
#include "Engine/UI/Timers.h"
#include "Engine/UI/UIComponent.h"
#include "Engine/UI/UIObject.h"
#include "Engine/UI/Widgets.h"
#include "Engine/UI/Window.h"
