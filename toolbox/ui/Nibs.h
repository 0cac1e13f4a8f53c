// Window files of a bundle: "Name" is Resources/Name.ui, a Qt Designer file.
#pragma once

#include "toolbox/CoreFoundation.h"
#include "toolbox/MacTypes.h"

struct OpaqueIBNibRef;
using IBNibRef = OpaqueIBNibRef*;

enum : OSStatus {
  kIBCarbonRuntimeCantFindNibFile = -10960,
  kIBCarbonRuntimeObjectNotOfRequestedType = -10961,
  kIBCarbonRuntimeCantFindObject = -10962,
};

// Opens the window file `name` among the bundle's resources; resNotFound when it is missing.
OSStatus CreateNibReferenceWithCFBundle(CFBundleRef bundle, CFStringRef name, IBNibRef* outNibRef);
void DisposeNibReference(IBNibRef nibRef);

namespace toolbox {
// The file behind a nib reference.
const char* NibPath(IBNibRef nibRef);
}  // namespace toolbox
