// Ruleboard: the settings program of the phone server.
#include "ruleboard/ruleboardmain.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int showCommand) {
    return RuleboardWinMain(instance, previous, commandLine, showCommand);
}
