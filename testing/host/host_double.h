// The double of the host's table component, as end-to-end tests use it.
//
// mon2kdbe.dll (CMake target mon2kdbe) is a 32-bit in-process COM server of
// the host's class {86BCE057-6381-4224-A0BD-25E115FBAD94} with the interface
// IBFTable {7E84DC18-FC16-4C15-A0B0-E5A1B4DC4BA4} (ibf_table.h). Copy it
// where the program under test looks for the host's library and let the
// program register it (DllRegisterServer writes the class's InprocServer32
// key under HKCR\CLSID: the copy's path), or call DllRegisterServer yourself.
// The class key is shared by the whole Wine prefix: tests that register the
// double take the CTest RESOURCE_LOCK "mon2kdbe_class".
//
// Environment of the process that uses the double (a program started by the
// test inherits it):
//   MON2KDBE_LOG      file the call log is appended to (host_call_log.h)
//   MON2KDBE_FAULTS   fault switches (host_faults.h)
//   MON2KDBE_CONTROL  file holding further fault switches, re-read at every
//                     call, so a test can change them while the program runs
//
// Tables live as DataDir\<table>.DAT in the format of host_table_file.h; an
// empty file is an empty table with the fields Ostrel uses (PrnExpList,
// PrnExpIt, PRISTUP). Prepare and check them with ReadHostTable and
// WriteHostTable. HostTable (host_table.h) is the same engine without COM,
// for native tests.
#pragma once

#include "testing/host/host_call_log.h"
#include "testing/host/host_faults.h"
#include "testing/host/host_table.h"
#include "testing/host/host_table_file.h"
