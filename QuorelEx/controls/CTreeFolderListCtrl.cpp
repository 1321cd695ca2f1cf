#include "CTreeFolderListCtrl.h"
