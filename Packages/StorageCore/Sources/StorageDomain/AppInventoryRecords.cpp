#include "StorageDomain/AppInventoryRecords.h"
