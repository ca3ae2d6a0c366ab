/*
 * Checks a client list index and raises the MAPI error when it falls outside the list.
 */
#include "mailbridge/mapi_client.h"

#include "mailbridge/mcl_errors.h"

namespace mailbridge {

void CheckClientIndex(int index, int count) {
  if (index < 0 || index >= count) throw EMclMapiError(MclTextId::IndexOutOfRange);
}

}  // namespace mailbridge
