#include "StorageDomain/CleanupRecords.h"
