// The bundle's one exported symbol.  The build names the class whose factory it installs.
#include MARLIVO_ENTRY_HEADER

extern "C" __attribute__((visibility("default"))) OSStatus iTunesPluginMainMachO(OSType message,
                                                                                 PluginMessageInfo* info,
                                                                                 void* refCon) {
  G_NewVisualPluginProc = MARLIVO_ENTRY_FACTORY::NewVisualPlugin;
  return C_VisualPlugin::Main(message, info, refCon);
}
