#pragma once
// Connects the launch to the services below it that need something from above: the script
// loader's last resort reads scripts through the asset loader, the hot update asks its
// questions through the launch's confirm dialog, and the audio cache check hands its root
// to the sound agent. Called once at boot.
namespace T7Framework {

void WireShellServices();

}  // namespace T7Framework
