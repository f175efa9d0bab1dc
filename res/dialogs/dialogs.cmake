# The dialog templates, one text file each (the format is described in
# platform/include/platform/ui/DialogTemplate.h).
tessaly_resource(DIALOG 100 dialogs/about.dlg)
tessaly_resource(DIALOG 102 dialogs/main.dlg)
tessaly_resource(DIALOG 129 dialogs/effects.dlg)
tessaly_resource(DIALOG 130 dialogs/effect-editor.dlg)
