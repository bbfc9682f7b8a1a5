// The bodies of the inherent string attributes, each (vi, repeated-
// capability identifier (ignored), bufferSize, buffer) -> ViStatus with the
// text copied by the IVI-C buffer rule. The bodies marked "VI_NULL" also
// answer without a session, through a driver object made for the call.
#pragma once

#include "include/vatolbo.h"

using InherentStringBody = ViStatus (*)(ViSession vi, ViConstString repCapIdentifier, ViInt32 bufferSize,
                                        ViChar buffer[]);

ViStatus GetDriverSetupImpl(ViSession vi, ViConstString repCapIdentifier, ViInt32 bufferSize, ViChar buffer[]);
// "vatolbo"; vi is not used.
ViStatus GetSpecificDriverPrefixImpl(ViSession vi, ViConstString repCapIdentifier, ViInt32 bufferSize,
                                     ViChar buffer[]);
ViStatus GetIoResourceDescriptorImpl(ViSession vi, ViConstString repCapIdentifier, ViInt32 bufferSize,
                                     ViChar buffer[]);
ViStatus GetLogicalNameImpl(ViSession vi, ViConstString repCapIdentifier, ViInt32 bufferSize, ViChar buffer[]);
// VI_NULL
ViStatus GetSupportedInstrumentModelsImpl(ViSession vi, ViConstString repCapIdentifier, ViInt32 bufferSize,
                                          ViChar buffer[]);
// VI_NULL
ViStatus GetGroupCapabilitiesImpl(ViSession vi, ViConstString repCapIdentifier, ViInt32 bufferSize,
                                  ViChar buffer[]);
ViStatus GetInstrumentFirmwareRevisionImpl(ViSession vi, ViConstString repCapIdentifier, ViInt32 bufferSize,
                                           ViChar buffer[]);
ViStatus GetInstrumentManufacturerImpl(ViSession vi, ViConstString repCapIdentifier, ViInt32 bufferSize,
                                       ViChar buffer[]);
ViStatus GetInstrumentModelImpl(ViSession vi, ViConstString repCapIdentifier, ViInt32 bufferSize,
                                ViChar buffer[]);
// VI_NULL
ViStatus GetVendorImpl(ViSession vi, ViConstString repCapIdentifier, ViInt32 bufferSize, ViChar buffer[]);
// VI_NULL
ViStatus GetDescriptionImpl(ViSession vi, ViConstString repCapIdentifier, ViInt32 bufferSize, ViChar buffer[]);
// VI_NULL
ViStatus GetRevisionImpl(ViSession vi, ViConstString repCapIdentifier, ViInt32 bufferSize, ViChar buffer[]);
