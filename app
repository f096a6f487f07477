Handle : Nightowl
Name : Jo_Doe
State : Ontario
Country : Canada
Phone : 555-0142
DOB : 01/02/75
Computer : 386DX
Type : 386/33
Modem : 14.4k
Underground : 2yrs
Phreak : X
Anarchy : -
Hacking : X
Virrii : -
Crack : X
Train : -
Card : -
VMB Hacking : -
Coding : X
VGA Grafix : X
 : nothing
 : much
 : lately