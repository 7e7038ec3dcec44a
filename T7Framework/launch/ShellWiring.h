#pragma once
// Connects the launch to the services below it that need something from above: the script
// loader's last resort reads scripts through the asset loader, and the hot update asks its
// questions through the launch's confirm dialog. Called once at boot.
namespace T7Framework {

void WireShellServices();

}  // namespace T7Framework
