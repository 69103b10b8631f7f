[playlist]
File1=http://1
File2=
Title3=Café
file3 C:\x.mp3
title=My file
