// Codeatlas: area and country codes on a turning globe.
#include "codeatlas/codeatlasmain.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int showCommand) {
    return CodeatlasWinMain(instance, previous, commandLine, showCommand);
}
