<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
    <context>
        <name>CustomMsg</name>
        <message>
            <source>Dėmesio!</source>
            <translation>Dėmesio!</translation>
        </message>
        <message>
            <source>Klaida!</source>
            <translation>Klaida!</translation>
        </message>
        <message>
            <source>Informacija</source>
            <translation>Informacija</translation>
        </message>
        <message>
            <source>Patvirtinkite!</source>
            <translation>Patvirtinkite!</translation>
        </message>
        <message>
            <source>&amp;Taip</source>
            <translation>&amp;Taip</translation>
        </message>
        <message>
            <source>&amp;Ne</source>
            <translation>&amp;Ne</translation>
        </message>
        <message>
            <source>&amp;Tęsti</source>
            <translation>&amp;Tęsti</translation>
        </message>
        <message>
            <source>&amp;Atšaukti</source>
            <translation>&amp;Atšaukti</translation>
        </message>
        <message>
            <source>&amp;Nutraukti</source>
            <translation>&amp;Nutraukti</translation>
        </message>
        <message>
            <source>&amp;Pakartoti</source>
            <translation>&amp;Pakartoti</translation>
        </message>
        <message>
            <source>&amp;Ignoruoti</source>
            <translation>&amp;Ignoruoti</translation>
        </message>
        <message>
            <source>&amp;Viską</source>
            <translation>&amp;Viską</translation>
        </message>
        <message>
            <source>&amp;Ne visiems</source>
            <translation>&amp;Ne visiems</translation>
        </message>
        <message>
            <source>&amp;Taip visiems</source>
            <translation>&amp;Taip visiems</translation>
        </message>
        <message>
            <source>&amp;Help</source>
            <translation>&amp;Help</translation>
        </message>
    </context>
    <context>
        <name>TDetailsGridView</name>
        <message>
            <source>Selected: %D</source>
            <translation>Selected: %D</translation>
        </message>
        <message>
            <source>Export...</source>
            <translation>Export...</translation>
        </message>
        <message>
            <source>Export Grid...</source>
            <translation>Export Grid...</translation>
        </message>
        <message>
            <source>CSV files (*.csv)</source>
            <translation>CSV files (*.csv)</translation>
        </message>
        <message>
            <source>Tab-separated text (*.tsv *.tab)</source>
            <translation>Tab-separated text (*.tsv *.tab)</translation>
        </message>
    </context>
    <context>
        <name>TFindBar</name>
        <message>
            <source>Find</source>
            <translation>Find</translation>
        </message>
        <message>
            <source>Find Previous</source>
            <translation>Find Previous</translation>
        </message>
        <message>
            <source>Find Next</source>
            <translation>Find Next</translation>
        </message>
        <message>
            <source>Close</source>
            <translation>Close</translation>
        </message>
        <message>
            <source>Match case</source>
            <translation>Match case</translation>
        </message>
        <message>
            <source>Regular expression</source>
            <translation>Regular expression</translation>
        </message>
        <message>
            <source>Search hidden nodes</source>
            <translation>Search hidden nodes</translation>
        </message>
        <message>
            <source>Invalid regular expression: %1</source>
            <translation>Invalid regular expression: %1</translation>
        </message>
        <message>
            <source>Searching...</source>
            <translation>Searching...</translation>
        </message>
        <message>
            <source>No matches</source>
            <translation>No matches</translation>
        </message>
        <message>
            <source>%1 of %2</source>
            <translation>%1 of %2</translation>
        </message>
        <message>
            <source>More options</source>
            <translation>More options</translation>
        </message>
    </context>
    <context>
        <name>THalvorenApplication</name>
        <message>
            <source>Out of memory.</source>
            <translation>Out of memory.</translation>
        </message>
        <message>
            <source>An unknown error occurred.</source>
            <translation>An unknown error occurred.</translation>
        </message>
    </context>
    <context>
        <name>TJSONLoader</name>
        <message>
            <source>Analyzing...</source>
            <translation>Analyzing...</translation>
        </message>
        <message>
            <source>Building Treeview...</source>
            <translation>Building Treeview...</translation>
        </message>
        <message>
            <source>Saving Treeview...</source>
            <translation>Saving Treeview...</translation>
        </message>
        <message>
            <source>Total: %D</source>
            <translation>Total: %D</translation>
        </message>
        <message>
            <source>Total Visible: %D</source>
            <translation>Total Visible: %D</translation>
        </message>
        <message>
            <source>Cannot create file "%s". %s</source>
            <translation>Cannot create file "%s". %s</translation>
        </message>
        <message>
            <source>Cannot write file "%s". %s</source>
            <translation>Cannot write file "%s". %s</translation>
        </message>
        <message>
            <source>Invalid JSON Format</source>
            <translation>Invalid JSON Format</translation>
        </message>
        <message>
            <source>Not enough memory to load %s</source>
            <translation>Not enough memory to load %s</translation>
        </message>
        <message>
            <source>Cannot open file "%s". %s</source>
            <translation>Cannot open file "%s". %s</translation>
        </message>
        <message>
            <source>Not a regular file</source>
            <translation>Not a regular file</translation>
        </message>
        <message>
            <source>the clipboard text</source>
            <translation>the clipboard text</translation>
        </message>
        <message>
            <source>%s at line %d, column %d, byte %d</source>
            <translation>%s at line %d, column %d, byte %d</translation>
        </message>
        <message>
            <source>the text is empty</source>
            <translation>the text is empty</translation>
        </message>
        <message>
            <source>unexpected end of the text</source>
            <translation>unexpected end of the text</translation>
        </message>
        <message>
            <source>expected a value</source>
            <translation>expected a value</translation>
        </message>
        <message>
            <source>expected a member name in double quotes or '}'</source>
            <translation>expected a member name in double quotes or '}'</translation>
        </message>
        <message>
            <source>expected ':'</source>
            <translation>expected ':'</translation>
        </message>
        <message>
            <source>expected ',' or '}'</source>
            <translation>expected ',' or '}'</translation>
        </message>
        <message>
            <source>expected ',' or ']'</source>
            <translation>expected ',' or ']'</translation>
        </message>
        <message>
            <source>string without its closing '"'</source>
            <translation>string without its closing '"'</translation>
        </message>
        <message>
            <source>expected four hexadecimal digits after \u</source>
            <translation>expected four hexadecimal digits after \u</translation>
        </message>
        <message>
            <source>expected a digit</source>
            <translation>expected a digit</translation>
        </message>
        <message>
            <source>number out of range</source>
            <translation>number out of range</translation>
        </message>
        <message>
            <source>arrays and objects nested too deep</source>
            <translation>arrays and objects nested too deep</translation>
        </message>
        <message>
            <source>value too large</source>
            <translation>value too large</translation>
        </message>
        <message>
            <source>expected an object at the top level</source>
            <translation>expected an object at the top level</translation>
        </message>
        <message>
            <source>not enough memory</source>
            <translation>not enough memory</translation>
        </message>
    </context>
    <context>
        <name>TJSONTreeModel</name>
        <message>
            <source>Name</source>
            <translation>Name</translation>
        </message>
        <message>
            <source>Value</source>
            <translation>Value</translation>
        </message>
    </context>
    <context>
        <name>TProcessController</name>
        <message>
            <source>Prašome palaukti...</source>
            <translation>Prašome palaukti...</translation>
        </message>
        <message>
            <source>Prašome palaukti... Vykdome:</source>
            <translation>Prašome palaukti... Vykdome:</translation>
        </message>
    </context>
    <context>
        <name>TdmJSON</name>
        <message>
            <source>New</source>
            <translation>New</translation>
        </message>
        <message>
            <source>Open...</source>
            <translation>Open...</translation>
        </message>
        <message>
            <source>Save...</source>
            <translation>Save...</translation>
        </message>
        <message>
            <source>Paste</source>
            <translation>Paste</translation>
        </message>
        <message>
            <source>Printer Settings</source>
            <translation>Printer Settings</translation>
        </message>
        <message>
            <source>Print...</source>
            <translation>Print...</translation>
        </message>
        <message>
            <source>Close</source>
            <translation>Close</translation>
        </message>
        <message>
            <source>Add Parent</source>
            <translation>Add Parent</translation>
        </message>
        <message>
            <source>Add Child</source>
            <translation>Add Child</translation>
        </message>
        <message>
            <source>Edit Node</source>
            <translation>Edit Node</translation>
        </message>
        <message>
            <source>Undo</source>
            <translation>Undo</translation>
        </message>
        <message>
            <source>Redo</source>
            <translation>Redo</translation>
        </message>
        <message>
            <source>The document has been changed. Save the changes?</source>
            <translation>The document has been changed. Save the changes?</translation>
        </message>
        <message>
            <source>Delete Node</source>
            <translation>Delete Node</translation>
        </message>
        <message>
            <source>Expand All</source>
            <translation>Expand All</translation>
        </message>
        <message>
            <source>Collapse All</source>
            <translation>Collapse All</translation>
        </message>
        <message>
            <source>Preferences</source>
            <translation>Preferences</translation>
        </message>
        <message>
            <source>Select Childs</source>
            <translation>Select Childs</translation>
        </message>
        <message>
            <source>Unselect Childs</source>
            <translation>Unselect Childs</translation>
        </message>
        <message>
            <source>Back</source>
            <translation>Back</translation>
        </message>
        <message>
            <source>Focus Selection</source>
            <translation>Focus Selection</translation>
        </message>
        <message>
            <source>Hide Empty Nodes</source>
            <translation>Hide Empty Nodes</translation>
        </message>
        <message>
            <source>Unhide Empty Nodes</source>
            <translation>Unhide Empty Nodes</translation>
        </message>
        <message>
            <source>Select JSON file...</source>
            <translation>Select JSON file...</translation>
        </message>
        <message>
            <source>JSON files (*.json)|*.json</source>
            <translation>JSON files (*.json)|*.json</translation>
        </message>
        <message>
            <source>Select Where A File Must Be Saved...</source>
            <translation>Select Where A File Must Be Saved...</translation>
        </message>
        <message>
            <source>JSON file (ANSI) (*.json)|*.json|JSON file (UTF8) (*.json)|*.json</source>
            <translation>JSON file (ANSI) (*.json)|*.json|JSON file (UTF8) (*.json)|*.json</translation>
        </message>
        <message>
            <source>Invalid JSON Format</source>
            <translation>Invalid JSON Format</translation>
        </message>
        <message>
            <source>The printer could not be started.</source>
            <translation>The printer could not be started.</translation>
        </message>
        <message>
            <source>Copy Value</source>
            <translation>Copy Value</translation>
        </message>
        <message>
            <source>Copy Name</source>
            <translation>Copy Name</translation>
        </message>
        <message>
            <source>Copy Path</source>
            <translation>Copy Path</translation>
        </message>
        <message>
            <source>Copy JSONPath</source>
            <translation>Copy JSONPath</translation>
        </message>
        <message>
            <source>Copy as JSON</source>
            <translation>Copy as JSON</translation>
        </message>
        <message>
            <source>Find...</source>
            <translation>Find...</translation>
        </message>
        <message>
            <source>Find Next</source>
            <translation>Find Next</translation>
        </message>
        <message>
            <source>Find Previous</source>
            <translation>Find Previous</translation>
        </message>
    </context>
    <context>
        <name>TfrmException</name>
        <message>
            <source>Spauskite Ctrl+C kad nukopijuoti ataskaitą į laikinąją atmintį</source>
            <translation>Spauskite Ctrl+C kad nukopijuoti ataskaitą į laikinąją atmintį</translation>
        </message>
        <message>
            <source>&amp;OK</source>
            <translation>&amp;OK</translation>
        </message>
        <message>
            <source>&amp;Siųsti</source>
            <translation>&amp;Siųsti</translation>
        </message>
        <message>
            <source>Išsiųsti klaidos aprašymą numatyta pašto programa</source>
            <translation>Išsiųsti klaidos aprašymą numatyta pašto programa</translation>
        </message>
        <message>
            <source>&amp;Išsamiau</source>
            <translation>&amp;Išsamiau</translation>
        </message>
        <message>
            <source>Rodyti arba paslėpti papildomą informaciją</source>
            <translation>Rodyti arba paslėpti papildomą informaciją</translation>
        </message>
        <message>
            <source>%1 - Programos klaida</source>
            <translation>%1 - Programos klaida</translation>
        </message>
    </context>
    <context>
        <name>TfrmJSON</name>
        <message>
            <source>"Halvoren" JSON. %S</source>
            <translation>"Halvoren" JSON. %S</translation>
        </message>
        <message>
            <source>Total: %D</source>
            <translation>Total: %D</translation>
        </message>
        <message>
            <source>Total Visible: %D</source>
            <translation>Total Visible: %D</translation>
        </message>
        <message>
            <source> "Halvoren" JSON.</source>
            <translation> "Halvoren" JSON.</translation>
        </message>
        <message>
            <source>Tool Bar</source>
            <translation>Tool Bar</translation>
        </message>
        <message>
            <source>Filter</source>
            <translation>Filter</translation>
        </message>
        <message>
            <source>eg., [Level].[Fieldname]=[Value]. "" for exact match.</source>
            <translation>eg., [Level].[Fieldname]=[Value]. "" for exact match.</translation>
        </message>
        <message>
            <source>File</source>
            <translation>File</translation>
        </message>
        <message>
            <source>History</source>
            <translation>History</translation>
        </message>
        <message>
            <source>Recent files</source>
            <translation>Recent files</translation>
        </message>
        <message>
            <source>Edit</source>
            <translation>Edit</translation>
        </message>
        <message>
            <source>Treeview</source>
            <translation>Treeview</translation>
        </message>
        <message>
            <source>Convert To...</source>
            <translation>Convert To...</translation>
        </message>
        <message>
            <source>Copy</source>
            <translation>Copy</translation>
        </message>
    </context>
    <context>
        <name>TfrmNustat</name>
        <message>
            <source>Preferences</source>
            <translation>Preferences</translation>
        </message>
        <message>
            <source>Fields</source>
            <translation>Fields</translation>
        </message>
        <message>
            <source>Other</source>
            <translation>Other</translation>
        </message>
        <message>
            <source>Visible Fields:</source>
            <translation>Visible Fields:</translation>
        </message>
        <message>
            <source>Search</source>
            <translation>Search</translation>
        </message>
        <message>
            <source>File associations:</source>
            <translation>File associations:</translation>
        </message>
        <message>
            <source>Execute</source>
            <translation>Execute</translation>
        </message>
        <message>
            <source>Šiam veiksmui būtina, jog programa būtų paleista administratoriaus teisėmis</source>
            <translation>This action needs the program to have the rights to change the file associations</translation>
        </message>
        <message>
            <source>Application language:</source>
            <translation>Application language:</translation>
        </message>
        <message>
            <source>Numbers as written</source>
            <translation>Numbers as written</translation>
        </message>
        <message>
            <source>Apply</source>
            <translation>Apply</translation>
        </message>
        <message>
            <source>Close</source>
            <translation>Close</translation>
        </message>
        <message>
            <source>Select All</source>
            <translation>Select All</translation>
        </message>
        <message>
            <source>Unselect All</source>
            <translation>Unselect All</translation>
        </message>
        <message>
            <source>Check Selected</source>
            <translation>Check Selected</translation>
        </message>
        <message>
            <source>Uncheck Selected</source>
            <translation>Uncheck Selected</translation>
        </message>
    </context>
</TS>
