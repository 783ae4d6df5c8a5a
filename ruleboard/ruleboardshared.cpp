// The program's shared drawing objects.
#include "ruleboard/ruleboardshared.h"

RuleboardShared& Ruleboard() {
    static RuleboardShared shared;
    return shared;
}
