# The dialog templates, one text file each (the format is described in
# platform/include/platform/ui/DialogTemplate.h), stored under the number of
# their DIALOG line.
foreach(dialog IN LISTS RES_DIALOGS)
    file(STRINGS ${dialog} header REGEX "^DIALOG " LIMIT_COUNT 1)
    string(REGEX MATCH "[0-9]+$" id "${header}")
    tessaly_resource(DIALOG ${id} ${dialog})
endforeach()
