#pragma once
// Gives the screen services (ForScreen) their bundles and assets through this loader.
namespace T7Framework::Asset {

// Installs the asset loader as ForScreen's asset source (called when the shell is wired).
void InstallScreenAssets();

}  // namespace T7Framework::Asset
