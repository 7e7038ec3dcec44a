#pragma once
// Connects the services that read from asset bundles to the asset loader: the script
// loader's last resort and the language table's bundle read. Called once at boot.
namespace T7Framework {

void WireShellServices();

}  // namespace T7Framework
