// Everything the phone's programs see of the platform, in one include.
#pragma once

#include <hostce/com.h>
#include <hostce/crt.h>
#include <hostce/file.h>
#include <hostce/gdi.h>
#include <hostce/imaging.h>
#include <hostce/kernel.h>
#include <hostce/locale.h>
#include <hostce/mapi.h>
#include <hostce/module.h>
#include <hostce/picker.h>
#include <hostce/phone.h>
#include <hostce/pimstore.h>
#include <hostce/poom.h>
#include <hostce/power.h>
#include <hostce/reg.h>
#include <hostce/resource.h>
#include <hostce/shell.h>
#include <hostce/snapi.h>
#include <hostce/sound.h>
#include <hostce/tapi.h>
#include <hostce/time.h>
#include <hostce/types.h>
#include <hostce/win.h>
#include <hostce/windbase.h>
